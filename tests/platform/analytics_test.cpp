// Analytics lines must stay parseable whatever the event names hold, reach
// the disk as they are logged, and never take the game down with them.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/capturing_analytics.hpp"
#include "platform/json_lines_analytics.hpp"
#include "test_support.hpp"
#include "tests/support/log_capture.hpp"
#include "tests/support/sim_run.hpp"

namespace {

namespace fs = std::filesystem;
using platform::CapturingAnalytics;
using platform::JsonLinesAnalytics;
using platform::testing_support::ScratchDir;
using platform::testing_support::writeBytes;
using testing_support::LogCapture;
using namespace std::string_literals;

// Binary mode leaves a stray carriage return in the line, so a comparison can see it. A final
// newline adds no empty entry: "a\nb\n" gives two lines. A file that cannot be opened gives an
// empty vector.
std::vector<std::string> fileLines(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::vector<std::string> out;
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

// The count lives in the returned closure, so countingClock(5) yields 5, 6, 7 on successive calls,
// and each test gets predictable times.
std::function<int64_t()> countingClock(int64_t start) {
    return [t = start]() mutable { return t++; };
}

TEST(JsonLinesAnalytics, WritesOneParseableLinePerEventWithNamesEscaped) {
    struct Case {
        std::string name;
        std::string parsedAs;
    };
    // The NUL case needs the s suffix: built from a plain literal, the string would end at "nul".
    // In the invalid UTF-8 case each bad byte gets its own replacement character, so two bytes in
    // become two U+FFFD out.
    const std::vector<Case> cases = {
        {"run_started", "run_started"},
        {"say \"boo\"", "say \"boo\""},
        {"back\\slash", "back\\slash"},
        {"two\nlines", "two\nlines"},
        {"tab\tand\rreturn", "tab\tand\rreturn"},
        {"\x01\x1f control", "\x01\x1f control"},
        {"nul\0byte"s, "nul\0byte"s},
        {"\xc3\xa9t\xc3\xa9 \xf0\x9f\x91\xbb", "\xc3\xa9t\xc3\xa9 \xf0\x9f\x91\xbb"},
        // Bytes that are not UTF-8 become U+FFFD rather than a broken line.
        {"bad\xff\xfe", "bad\xef\xbf\xbd\xef\xbf\xbd"},
        {"", ""},
    };
    ScratchDir dir;
    const auto file = dir / "events.jsonl";
    const std::string session = "session \"7\"";
    // The session holds quotes too, so its escaping is tested on each line. Event i must carry the
    // start time plus i, which holds only if the clock is read exactly once per event and not at
    // construction.
    JsonLinesAnalytics analytics(file, session, countingClock(1'700'000'000'000));
    LogCapture log;
    for (const auto& c : cases) analytics.logEvent(c.name);

    const auto lines = fileLines(file);
    // This must stop the test on a mismatch, as the loop below indexes both vectors together. An
    // unescaped newline in "two\nlines" would show up here as an extra line.
    ASSERT_EQ(lines.size(), cases.size());
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(lines[i]);
        EXPECT_EQ(lines[i].rfind("{\"time\":", 0), 0u) << "fields keep their documented order";
        // The last argument turns off exceptions: bad JSON gives a discarded value, which fails
        // the is_object() check with the line in the trace.
        const auto doc = nlohmann::json::parse(lines[i], nullptr, false);
        ASSERT_TRUE(doc.is_object());
        EXPECT_EQ(doc.size(), 3u);
        EXPECT_EQ(doc.value("time", int64_t{0}), 1'700'000'000'000 + static_cast<int64_t>(i));
        EXPECT_EQ(doc.value("session", ""), session);
        // The fallback "?" tells a missing name apart from the case whose name is really empty.
        EXPECT_EQ(doc.value("name", "?"), cases[i].parsedAs);
    }
    EXPECT_TRUE(log.lines.empty()) << log.text();
}

TEST(JsonLinesAnalytics, EachLineIsOnDiskBeforeLogEventReturns) {
    ScratchDir dir;
    const auto file = dir / "events.jsonl";
    JsonLinesAnalytics analytics(file, "s", countingClock(5));
    analytics.logEvent("first");
    // The logger is still alive here, so the line cannot owe its presence to a flush in the
    // destructor.
    ASSERT_EQ(fileLines(file).size(), 1u);
    analytics.logEvent("second");
    EXPECT_EQ(fileLines(file).size(), 2u);
}

TEST(JsonLinesAnalytics, AppendsToWhatEarlierRunsWrote) {
    ScratchDir dir;
    // Nothing in the test creates "nested", so the logger has to make the folder itself.
    const auto file = dir / "nested" / "events.jsonl";
    { JsonLinesAnalytics(file, "run-1", countingClock(1)).logEvent("a"); }
    { JsonLinesAnalytics(file, "run-2", countingClock(2)).logEvent("b"); }
    const auto lines = fileLines(file);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(nlohmann::json::parse(lines[0]).value("session", ""), "run-1");
    EXPECT_EQ(nlohmann::json::parse(lines[1]).value("session", ""), "run-2");
}

TEST(JsonLinesAnalytics, AnUnwritableFileGivesOneErrorAndDropsEvents) {
    ScratchDir dir;
    writeBytes(dir / "plain-file", "x");
    const std::vector<fs::path> targets = {
        "/dev/full",                          // opens, but every write fails
        dir / "plain-file" / "events.jsonl",  // its folder cannot exist
    };
    for (const auto& target : targets) {
        SCOPED_TRACE(target.string());
        LogCapture log;
        JsonLinesAnalytics analytics(target, "s", countingClock(0));
        for (int i = 0; i < 3; ++i) analytics.logEvent("event");
        ASSERT_EQ(log.errors.size(), 1u) << log.text();
        // The two lists being equal means that nothing was logged at another level either.
        EXPECT_EQ(log.lines, log.errors);
    }
    // The file that stood where a folder was needed must not have been replaced or changed.
    EXPECT_EQ(platform::testing_support::readBytes(dir / "plain-file"), "x");
}

TEST(JsonLinesAnalytics, StaysUnderItsCapKeepingOnlyThePreviousFile) {
    ScratchDir dir;
    const auto file = dir / "events.jsonl";
    const auto previous = dir / "events.jsonl.1";
    // The old content takes 901 bytes, which leaves 99 below the cap, so the file has to be moved
    // aside after very few events.
    constexpr uint64_t kCap = 1000;
    // An earlier run already filled most of the file.
    writeBytes(file, std::string(900, ' ') + "\n");
    LogCapture log;
    JsonLinesAnalytics analytics(file, "s", countingClock(0), kCap);
    // At some 40 bytes a line, 200 events need about 8,000 bytes, far more than two files of 1,000
    // hold. The old blank line must therefore have been dropped by the end; if it were left, the
    // parse below would throw.
    for (int i = 0; i < 200; ++i) {
        analytics.logEvent("event_" + std::to_string(i));
        ASSERT_LE(fs::file_size(file), kCap) << "after event " << i;
    }
    std::vector<std::string> kept;
    // The previous file comes first because its events are older.
    for (const auto& f : {previous, file})
        for (const auto& line : fileLines(f)) kept.push_back(nlohmann::json::parse(line).value("name", ""));
    ASSERT_FALSE(kept.empty());
    EXPECT_EQ(kept.back(), "event_199");
    // Whatever is kept is the latest events, in order, with none missing between.
    const int first = std::stoi(kept.front().substr(6));
    // substr(6) cuts off "event_": if the oldest kept name is "event_170", the next must be
    // "event_171", and so on without a gap across the two files.
    for (size_t i = 0; i < kept.size(); ++i) EXPECT_EQ(kept[i], "event_" + std::to_string(first + static_cast<int>(i)));
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir.path())) names.push_back(e.path().filename());
    // Directory iteration has no defined order, so the names are sorted before they are compared.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"events.jsonl", "events.jsonl.1"}));
    EXPECT_TRUE(log.lines.empty()) << log.text();
}

TEST(GameAnalytics, EachRunHasItsOwnSessionThatIsNotTheDeviceId) {
    ScratchDir dir;
    // Both runs use the same folder, so they share one device id and append to one analytics file.
    for (int run = 0; run < 2; ++run) {
        testing_support::SimRun sim(dir.path());
        ASSERT_EQ(sim.run("tap ShopButton\n"), 0);
    }
    const std::string deviceId = platform::testing_support::readBytes(dir / "device_id");
    std::vector<std::string> sessions;
    for (const auto& line : fileLines(dir / "analytics.jsonl"))
        sessions.push_back(nlohmann::json::parse(line).value("session", ""));
    ASSERT_EQ(sessions.size(), 2u);
    EXPECT_NE(sessions[0], sessions[1]);
    for (const auto& s : sessions) {
        EXPECT_EQ(s.size(), 36u) << s;
        // Searching the whole file content also works if the id is followed by a newline.
        EXPECT_EQ(deviceId.find(s), std::string::npos) << "the device id stays out of the analytics";
    }
}

TEST(CapturingAnalytics, KeepsEveryEventInOrder) {
    CapturingAnalytics analytics;
    for (const char* name : {"menu", "run_started", "death", "run_started"}) analytics.logEvent(name);
    // The repeated "run_started" shows that duplicates are kept.
    EXPECT_EQ(analytics.events, (std::vector<std::string>{"menu", "run_started", "death", "run_started"}));
}

}  // namespace
