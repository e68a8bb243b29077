// Bot games for many minutes of game time: what the driver and the game hold
// on to must not grow with play. The driver's manual clock makes the minutes
// take seconds.
#include <gtest/gtest.h>
#include <malloc.h>

#include <algorithm>
#include <cstddef>
#include <ostream>
#include <sstream>
#include <streambuf>
#include <string>
#include <vector>

#include "base/log.hpp"
#include "tests/support/sim_run.hpp"

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer runtime's own count; GCC ships its library but not the header that declares it.
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace {

using testing_support::TempDir;

// AddressSanitizer serves malloc itself, so mallinfo2 does not see its heap;
// it counts what is in use on its own.
size_t heapInUse() {
#if defined(__SANITIZE_ADDRESS__)
    return __sanitizer_get_current_allocated_bytes();
#else
    return mallinfo2().uordblks;
#endif
}

// Counts the driver's lines and keeps none, so the test itself holds nothing
// that grows with the game.
class LineCounter final : public std::streambuf {
public:
    size_t lines = 0;

protected:
    int_type overflow(int_type c) override {
        if (c == '\n') ++lines;
        return traits_type::not_eof(c);
    }
    std::streamsize xsputn(const char* s, std::streamsize n) override {
        for (std::streamsize i = 0; i < n; ++i)
            if (s[i] == '\n') ++lines;
        return n;
    }
};

TEST(Soak, HeapStaysFlatOverBotGamesWithTheMachineGun) {
    constexpr int kWarmUpGames = 2;
    constexpr int kMeasuredGames = 5;
    constexpr double kGameSeconds = 120;
    // What happens to be allocated when a game ends differs by some 30 KB from
    // game to game; a record of every shot (some 70 bytes each, 400 a game)
    // passes this between the first and the last two measured games.
    constexpr size_t kAllowedGrowth = 64 * 1024;

    TempDir data;
    base::ScopedSink quiet([](base::Level, const std::string&) {});
    LineCounter counter;
    std::ostream out(&counter);
    app::SimOptions o;
    o.game = scenes::gameDefinition();
    o.dataDir = data.path;
    app::SimDriver driver(o, out);
    std::ostringstream err;
    const auto run = [&](const std::string& script) {
        std::istringstream in(script);
        return driver.run(in, err);
    };
    // The machine gun fires the most shots, each one a vibration.
    ASSERT_EQ(run("set-pref pref_current_weapon int 4\n"), 0) << err.str();
    // Each game ends in the menu, so what is measured is what the game left
    // behind, not the Grisks and effects its last moment happened to hold.
    const std::string game =
        "load 3\nbot shooter\nwait " + std::to_string(kGameSeconds) + "\nbot off\nload 0\nwait 0.5\n";

    for (int i = 0; i < kWarmUpGames; ++i) ASSERT_EQ(run(game), 0) << err.str();
    const size_t linesBefore = counter.lines;
    std::vector<size_t> heap{heapInUse()};
    for (int i = 0; i < kMeasuredGames; ++i) {
        ASSERT_EQ(run(game), 0) << err.str();
        heap.push_back(heapInUse());
    }
    // The games were played: shots were fired and printed.
    EXPECT_GT(counter.lines - linesBefore, size_t{1000});
    std::string figures;
    for (size_t h : heap) figures += " " + std::to_string(h);
    // The least of the first and of the last measurements: what a game leaves
    // allocated by chance (a reply of the leaderboard's worker still on its
    // way) only ever adds, while what grows with play is in every one.
    const size_t early = std::min(heap[0], heap[1]);
    const size_t late = std::min(heap[heap.size() - 1], heap[heap.size() - 2]);
    EXPECT_LT(late, early + kAllowedGrowth) << "heap in use after each game:" << figures;
}

}  // namespace
