// Error output is read line by line (by players' bug reports and by tests),
// so one report must always be exactly one line; it goes through the same
// sink as the engine's debug lines.

#include "platform/error_log.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/debug.hpp"
#include "tests/support/log_capture.hpp"

namespace {

using platform::logError;
using testing_support::LogCapture;

// Goes through unsigned char because plain char may be signed: the UTF-8 byte 0xc3 would then be
// negative and count as below 0x20. Tab, line feed and carriage return count as control characters
// too.
bool hasControlCharacter(const std::string& line) {
    return std::any_of(line.begin(), line.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return u < 0x20 || u == 0x7f;
    });
}

TEST(LogError, AlwaysGivesExactlyOneErrorLine) {
    const std::string cases[] = {
        "plain",
        "integrity check: *** in database main ***\nPage 7: btreeInitPage() returns error code 11",
        "key \"a\r\nb\" with \t tab and \x1b escape",
        std::string(100000, 'k'),
        "",
    };
    // Even the empty message must give a line, and the 100000-character one must come out shorter
    // than 4000 bytes. The capture is made anew in each round, so the count of one covers a single
    // message.
    for (const auto& message : cases) {
        SCOPED_TRACE(message.substr(0, 60));
        LogCapture log;
        logError(message);
        ASSERT_EQ(log.errors.size(), 1u);
        EXPECT_EQ(log.lines, log.errors);
        EXPECT_FALSE(hasControlCharacter(log.errors[0]));
        EXPECT_LT(log.errors[0].size(), 4000u);
    }
    LogCapture log;
    // The two bytes of the accented letter must pass unchanged, while the line feed becomes a
    // space, so the words around it stay apart.
    logError("keeps \xc3\xa9 and text after a\nbreak");
    EXPECT_EQ(log.errors, std::vector<std::string>{"keeps \xc3\xa9 and text after a break"});
}

TEST(LogError, SharesOneSinkWithTheEngineInOrder) {
    LogCapture log;
    engine::Debug::log("scene 1 loaded");
    logError("preferences moved aside");
    engine::Debug::logError("missing sprite");
    EXPECT_EQ(log.lines, (std::vector<std::string>{"scene 1 loaded", "preferences moved aside", "missing sprite"}));
    EXPECT_EQ(log.errors, (std::vector<std::string>{"preferences moved aside", "missing sprite"}));
}

TEST(RepeatedErrorLog, LogsTheFirstThenAtMostOneLineAMinuteWithWhatItLeftOut) {
    using namespace std::chrono_literals;
    auto now = std::chrono::steady_clock::time_point{};
    // The log reads time through this lambda, which refers to now, so assigning now moves its
    // clock without any real waiting.
    platform::RepeatedErrorLog repeated([&now] { return now; });
    LogCapture log;
    // (seconds since the first report, what the log holds after it)
    const std::pair<int, std::vector<std::string>> steps[] = {
        {0, {"disk full"}},
        {1, {"disk full"}},
        {59, {"disk full"}},
        {60, {"disk full", "disk full (and 2 more like it since the last report)"}},
        {200, {"disk full", "disk full (and 2 more like it since the last report)", "disk full"}},
    };
    // The reports at 1 and 59 seconds are counted but not written. At exactly 60 the minute is
    // over and the line carries that count of 2; the count then starts again from zero, so the
    // report at 200 is plain.
    for (const auto& [at, expected] : steps) {
        now = std::chrono::steady_clock::time_point{} + std::chrono::seconds(at);
        repeated.report("disk full");
        EXPECT_EQ(log.errors, expected) << "at " << at << " s";
    }
}

}  // namespace
