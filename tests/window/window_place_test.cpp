// Where the window opens: at most most of the desktop on a first start, as
// the player left it after that, exactly as --size asks; and the kept place
// read back, with a damaged file falling back to the default.
#include "app/window_place.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace {

using app::DesktopArea;
using app::WindowPlace;

TEST(WindowPlace, ItOpensAtMostMostOfTheDesktopAndAsThePlayerLeftIt) {
    // Braces left empty mean no kept place, no requested size, or, inside a WindowPlace, no
    // position to open at.
    struct Case {
        const char* what;
        std::optional<WindowPlace> remembered;
        std::optional<std::pair<int, int>> requested;
        bool fullscreen;
        DesktopArea area;
        WindowPlace expected;
    };
    const WindowPlace kept{900, 500, std::make_pair(100, 80), false};
    // The smaller screens show the scaling. 80% of 800x600 is 640x480, and 1280x720 fits into that
    // at half size, 640x360. 80% of 1024x740 is 819.2x592, so the width decides: 819.2 and 460.8,
    // both rounded down. A size from --size skips this limit and drops the kept position too. An
    // area of zero size must leave the default alone, not shrink the window to nothing.
    const Case cases[] = {
        {"a large desktop: the default size", {}, {}, false, {0, 0, 2560, 1400}, {1280, 720, {}, false}},
        {"an 800x600 screen: 80% of it, the shape kept", {}, {}, false, {0, 0, 800, 600}, {640, 360, {}, false}},
        {"1024x768 less a panel", {}, {}, false, {0, 0, 1024, 740}, {819, 460, {}, false}},
        {"the kept size and place", kept, {}, false, {0, 0, 1920, 1040}, kept},
        {"a kept place off a smaller desktop is dropped", WindowPlace{900, 500, std::make_pair(3000, 80), false}, {},
         false, {0, 0, 1920, 1040}, {900, 500, {}, false}},
        {"kept full screen", WindowPlace{900, 500, {}, true}, {}, false, {0, 0, 1920, 1040}, {900, 500, {}, true}},
        {"--size as asked, even past the desktop", kept, std::make_pair(2000, 1200), false, {0, 0, 1024, 740},
         {2000, 1200, {}, false}},
        {"--fullscreen", {}, {}, true, {0, 0, 1920, 1040}, {1280, 720, {}, true}},
        {"no desktop known: as it is", {}, {}, false, {}, {1280, 720, {}, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const WindowPlace got = app::chooseWindowPlace(c.remembered, c.requested, c.fullscreen, c.area);
        // Compared field by field, so a failure names the one that differs, with the trace giving
        // the case.
        EXPECT_EQ(got.width, c.expected.width);
        EXPECT_EQ(got.height, c.expected.height);
        EXPECT_EQ(got.position, c.expected.position);
        EXPECT_EQ(got.fullscreen, c.expected.fullscreen);
    }
}

TEST(WindowPlace, TheKeptPlaceIsReadBackAndADamagedOneIsIgnored) {
    // The process id keeps test runs going on at the same time out of each other's folder.
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("grisk-place-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::filesystem::path file = dir / "window.txt";
    EXPECT_FALSE(app::readWindowPlace(file).has_value()) << "a first start has none";
    // One place has a position, with a negative x whose sign must survive the file; the other has
    // none and is full screen.
    for (const WindowPlace& p : {WindowPlace{1000, 600, std::make_pair(-20, 40), false}, WindowPlace{800, 600, {}, true}}) {
        ASSERT_TRUE(app::writeWindowPlace(file, p));
        EXPECT_EQ(app::readWindowPlace(file), p);
    }
    // In turn: an empty file, a size too small to accept, an unknown word before the position, a
    // line cut short with a word for a number, a wrong first word, and a last flag that is neither
    // 0 nor 1.
    for (const char* damaged : {"", "window 10 10 at 0 0 0\n", "window 800 600 somewhere 0 0 0\n", "window 800 six\n",
                                "door 800 600 at 0 0 0\n", "window 800 600 at 0 0 7\n"}) {
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // it is read back.
        std::ofstream(file, std::ios::trunc) << damaged;
        EXPECT_FALSE(app::readWindowPlace(file).has_value()) << damaged;
    }
    std::filesystem::remove_all(dir);
}

}  // namespace
