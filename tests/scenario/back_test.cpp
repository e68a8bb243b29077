// "Back" and the control keys through the driver: its `key` is the window's
// key, so Escape closes the topmost thing open or pauses in play, and on the
// main menu with nothing open changes nothing; the README's key list is the
// game's own.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "engine/core/screen.hpp"
#include "engine/ui/rect_transform.hpp"
#include "scenes/game.hpp"
#include "tests/support/sim_run.hpp"

namespace {

using testing_support::SimRun;
using testing_support::TempDir;

TEST(Back, EscapeClosesTheTopmostThingOpenInTurnAndPausesInPlay) {
    TempDir data;
    SimRun sim(data.path);
    ASSERT_EQ(sim.run("load 3\nkey escape\nprint active PausePanel\nprint timescale\n"
                      "open settings\nkey escape\nprint active SettingsPanel\nprint active PausePanel\n"
                      "key escape\nprint active PausePanel\nprint timescale\n"
                      "load 0\nkey escape\nframes 5\nprint scene\nprint active StoryButton\n"
                      "tap TouchImage\nwait 1.2\ntap CountryDropdown\nprint active DropdownList\n"
                      "key escape\nprint active DropdownList\nprint active TopCover\n"
                      "key escape\nwait 1.2\nprint active TopCover\n"),
              0)
        << sim.err.str();
    EXPECT_EQ(sim.factsStartingWith("active PausePanel"),
              (std::vector<std::string>{"active PausePanel true", "active PausePanel true", "active PausePanel false"}));
    EXPECT_EQ(sim.factsStartingWith("timescale"), (std::vector<std::string>{"timescale 0", "timescale 1"}));
    EXPECT_EQ(sim.factsStartingWith("active SettingsPanel"), std::vector<std::string>{"active SettingsPanel false"});
    // Loaded at start, the shooter, the menu again, and still the menu after back.
    EXPECT_EQ(sim.factsStartingWith("scene"), (std::vector<std::string>{"scene 0", "scene 3", "scene 0", "scene 0"}))
        << "back on the menu must not leave it";
    // The open list is an object of its own, gone once closed.
    EXPECT_EQ(sim.factsStartingWith("active DropdownList"), std::vector<std::string>{"active DropdownList true"});
    EXPECT_EQ(sim.factsStartingWith("error no object DropdownList"),
              std::vector<std::string>{"error no object DropdownList"});
    EXPECT_EQ(sim.factsStartingWith("active TopCover"),
              (std::vector<std::string>{"active TopCover true", "active TopCover false"}));
}

// The leaderboard view on every shape of screen: the panel whole on the
// screen and clear of the back button, its lists clear of the profile form.
TEST(Back, TheLeaderboardViewLaysOutWithoutOverlapsOnEveryScreen) {
    struct Size {
        int width, height;
    };
    for (const Size size : {Size{800, 600}, Size{1024, 768}, Size{1280, 720}, Size{1920, 1080}, Size{2520, 1080}}) {
        SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height));
        TempDir data;
        SimRun sim(data.path);
        sim.driver->engine().screen().setSize(size.width, size.height);
        ASSERT_EQ(sim.run("tap TouchImage\nwait 1.2\n"), 0) << sim.err.str();
        const auto rect = [&](const std::string& name) {
            auto* o = sim.driver->engine().scene().find(name);
            EXPECT_NE(o, nullptr) << name;
            return o ? o->getComponent<engine::RectTransform>()->screenRect() : engine::Rect{};
        };
        const auto overlap = [](const engine::Rect& a, const engine::Rect& b) {
            return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
        };
        const engine::Rect phone = rect("Phone");
        EXPECT_GE(phone.x, 0);
        EXPECT_GE(phone.y, 0);
        EXPECT_LE(phone.x + phone.width, static_cast<float>(size.width));
        EXPECT_LE(phone.y + phone.height, static_cast<float>(size.height));
        EXPECT_FALSE(overlap(rect("BackButton"), phone)) << "the back button covers the panel";
        for (const char* part : {"KillsTop", "KillsTopTitle", "WavesTop", "WavesTopTitle"})
            EXPECT_FALSE(overlap(rect(part), rect("ProfilePanel"))) << part;
        EXPECT_FALSE(overlap(rect("KillsTop"), rect("WavesTop")));
    }
}

// The README's table of keys, as (key, element) pairs.
std::set<std::tuple<std::string, std::string>> readmeKeys() {
    std::ifstream in(std::filesystem::path(__FILE__).parent_path().parent_path().parent_path() / "README.md");
    std::set<std::tuple<std::string, std::string>> keys;
    std::string line;
    bool inTable = false;
    while (std::getline(in, line)) {
        if (line == "| key | control |") inTable = true;
        if (!inTable) continue;
        if (line.empty()) break;
        const size_t tick = line.find("(`"), close = line.find("`)");
        if (line.rfind("| ", 0) != 0 || tick == std::string::npos || close == std::string::npos) continue;
        const std::string key = line.substr(2, line.find(" |", 2) - 2);
        keys.emplace(key, line.substr(tick + 2, close - tick - 2));
    }
    return keys;
}

TEST(Back, TheReadmesKeyListIsTheGamesBindings) {
    std::set<std::tuple<std::string, std::string>> bound;
    for (const engine::KeyBinding& b : scenes::gameDefinition().controls.keys) {
        std::string name = engine::keyName(b.key);
        name[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
        bound.emplace(name, b.element);
    }
    EXPECT_FALSE(bound.empty());
    EXPECT_EQ(readmeKeys(), bound);
}

}  // namespace
