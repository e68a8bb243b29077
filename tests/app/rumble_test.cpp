/*
 * Feeds a Rumble a hand-made millisecond clock and compares the on and off commands update returns
 * with the edges each pattern should give. Patterns alternate off and on durations, starting with
 * off. One test steps through a table of patterns and joins each run's commands into a string; the
 * other jumps the clock and swaps patterns midway. The start passed to play and the times passed
 * to update share one clock.
 */
#include "app/rumble.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using app::Rumble;

// Steps the rumble every millisecond from 0 to `until` and writes each command
// as "t:on/ms" or "t:off".
std::string commands(Rumble& r, uint64_t until, uint64_t step = 1) {
    std::string out;
    for (uint64_t t = 0; t <= until; t += step) {
        if (auto c = r.update(t)) {
            if (!out.empty()) out += " ";
            out += std::to_string(t) + (c->on ? ":on/" + std::to_string(c->millis) : ":off");
        }
    }
    return out;
}

TEST(Rumble, PlaysAPatternsEdgesOnceByTheClock) {
    struct Case {
        const char* name;
        std::vector<int64_t> pattern;
        int repeat;
        uint64_t until;
        std::string expected;
    };
    // In the loop row {0, 10, 10} repeats from index 1, an on time: on at 0, off at 10, on again
    // at 20.
    const Case cases[] = {
        {"a shot's kick", {0, 40}, -1, 100, "0:on/40 40:off"},
        {"a wait first", {25, 40}, -1, 100, "25:on/40 65:off"},
        {"on, off, on", {0, 10, 20, 30}, -1, 100, "0:on/10 10:off 30:on/30 60:off"},
        {"a loop from the second entry", {0, 10, 10}, 1, 45, "0:on/10 10:off 20:on/10 30:off 40:on/10"},
        {"a repeat index past the end plays once", {0, 10}, 7, 100, "0:on/10 10:off"},
        {"negative durations count as none", {-5, 20}, -1, 100, "0:on/20 20:off"},
        {"a loop of zeros plays once instead of spinning", {0, 10, 0, 0}, 2, 100, "0:on/10 10:off"},
        {"an empty pattern does nothing", {}, -1, 100, ""},
    };
    for (const Case& c : cases) {
        Rumble r;
        r.play(c.pattern, c.repeat, 0);
        EXPECT_EQ(commands(r, c.until), c.expected) << c.name;
    }
}

TEST(Rumble, ALateFrameSkipsTheSegmentsItMissedAndANewPatternReplacesTheOld) {
    Rumble r;
    r.play({0, 10, 10, 10}, -1, 0);
    ASSERT_EQ(r.update(0), (Rumble::Command{true, 10}));
    // A frame that comes after the whole pattern only switches the motor off.
    EXPECT_EQ(r.update(500), (Rumble::Command{false, 0}));
    EXPECT_FALSE(r.playing());

    r.play({0, 1000}, -1, 600);
    ASSERT_EQ(r.update(600), (Rumble::Command{true, 1000}));
    // The old pattern would run to 1600; the new one ends at 700 + 30 = 730.
    r.play({0, 30}, -1, 700);
    EXPECT_EQ(r.update(700), (Rumble::Command{true, 30}));
    EXPECT_EQ(r.update(730), (Rumble::Command{false, 0}));
}

}  // namespace
