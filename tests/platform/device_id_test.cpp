// The device id must be a well-formed random UUID that stays the same for
// this install, and a damaged file must not leave the game without one.

#include "platform/device_id.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "test_support.hpp"
#include "tests/support/log_capture.hpp"

namespace {

using platform::loadOrCreateDeviceId;
using platform::testing_support::Child;
using platform::testing_support::readBytes;
using platform::testing_support::ScratchDir;
using platform::testing_support::writeBytes;
using testing_support::LogCapture;
using namespace std::string_literals;

bool looksLikeV4(const std::string& id) {
    // The 4 opening the third group is the version, and 8, 9, a or b opening the fourth is the
    // variant. Only lower case passes, and since regex_match needs the whole string to fit, a
    // trailing newline fails too.
    static const std::regex kV4("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$");
    return std::regex_match(id, kV4);
}

TEST(DeviceId, IsCreatedOnceAndKept) {
    ScratchDir dir;
    // None of these folders exists, so the first call has to create the whole chain.
    const auto dataDir = dir / "not" / "yet" / "there";
    LogCapture log;
    const std::string id = loadOrCreateDeviceId(dataDir);
    EXPECT_TRUE(looksLikeV4(id)) << id;
    EXPECT_EQ(loadOrCreateDeviceId(dataDir), id);
    EXPECT_EQ(readBytes(dataDir / "device_id"), id + "\n");
    EXPECT_TRUE(log.lines.empty()) << log.text();
}

TEST(DeviceId, DiffersBetweenInstalls) {
    ScratchDir a, b;
    EXPECT_NE(loadOrCreateDeviceId(a.path()), loadOrCreateDeviceId(b.path()));
}

TEST(DeviceId, AcceptsAnIdWrittenByHand) {
    ScratchDir dir;
    const std::string id = "0f8fad5b-d9cb-469f-a165-70867728950e";
    // Editors may leave out the final newline or end the line with "\r\n". Each form must be read
    // as the same id without logging anything.
    for (const std::string& contents : {id, id + "\n", id + "\r\n"}) {
        writeBytes(dir / "device_id", contents);
        LogCapture log;
        EXPECT_EQ(loadOrCreateDeviceId(dir.path()), id);
        EXPECT_TRUE(log.lines.empty()) << log.text();
    }
}

TEST(DeviceId, AGarbledFileIsReplacedWithOneError) {
    const std::string valid = "0f8fad5b-d9cb-469f-a165-70867728950e";
    // Most of these are close to valid, differing in case, version, variant, dashes or one extra
    // character. The s suffix keeps the leading zero byte, which would otherwise end the literal
    // at once.
    const std::string cases[] = {
        "",
        "not-a-uuid",
        "0F8FAD5B-D9CB-469F-A165-70867728950E",  // not the form we write
        "0f8fad5b-d9cb-169f-a165-70867728950e",  // version 1
        "0f8fad5b-d9cb-469f-c165-70867728950e",  // wrong variant
        "0f8fad5bd9cb469fa16570867728950e",
        valid + "x",
        "\0\xff\xfe"s + valid,
        std::string(100000, 'a'),
    };
    for (const auto& contents : cases) {
        // Prints unreadable bytes as escapes and cuts the text at 40 characters, so the long case
        // does not flood the output.
        SCOPED_TRACE(::testing::PrintToString(contents.substr(0, 40)));
        ScratchDir dir;
        writeBytes(dir / "device_id", contents);
        LogCapture log;
        const std::string id = loadOrCreateDeviceId(dir.path());
        EXPECT_TRUE(looksLikeV4(id)) << id;
        ASSERT_EQ(log.errors.size(), 1u) << log.text();
        EXPECT_EQ(log.lines, log.errors);
        EXPECT_EQ(loadOrCreateDeviceId(dir.path()), id);
        // The same capture covers both calls, so a count that is still 1 means the second call
        // read the new file without complaint.
        EXPECT_EQ(log.lines.size(), 1u) << "the replacement is kept";
    }
}

TEST(DeviceId, AnUnusableFolderStillGivesAnIdWithOneError) {
    ScratchDir dir;
    writeBytes(dir / "file", "x");
    LogCapture log;
    // The parent is a regular file, so the folder can't be created and the id can't be saved.
    EXPECT_TRUE(looksLikeV4(loadOrCreateDeviceId(dir / "file" / "grisk")));
    ASSERT_EQ(log.errors.size(), 1u) << log.text();
    EXPECT_EQ(log.lines, log.errors);
}

// What a run in a child process saw: the id it got, then its log lines.
std::string idAndLog(const std::filesystem::path& dataDir) {
    LogCapture log;
    // The id comes first and each log line follows on its own line, so a single string carries
    // everything back from the child process. A quiet run returns the id alone.
    std::string out = loadOrCreateDeviceId(dataDir);
    for (const auto& line : log.lines) out += "\n" + line;
    return out;
}

// Returns at least one element, since the text after the last newline is added even when it is
// empty: "a\nb" gives "a" and "b".
std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> out;
    size_t from = 0;
    for (size_t nl; (nl = text.find('\n', from)) != std::string::npos; from = nl + 1)
        out.push_back(text.substr(from, nl - from));
    out.push_back(text.substr(from));
    return out;
}

TEST(DeviceId, AValidIdThatCannotBeReadIsKeptAndANewOneServesThisRunOnly) {
    ScratchDir dir;
    const std::string kept = "0f8fad5b-d9cb-469f-a165-70867728950e\n";
    writeBytes(dir / "device_id", kept);
    ASSERT_EQ(::chmod((dir / "device_id").c_str(), 0), 0);
    // The folder itself is writable, so nothing but the rule keeps the id.
    ASSERT_EQ(::chmod(dir.path().c_str(), 0777), 0);

    // Root can read a file whatever its mode bits say, so the child must run without root for the
    // chmod above to have any effect.
    Child child([&] { return idAndLog(dir.path()); }, {.withoutRoot = true});
    const auto out = child.result();
    ASSERT_TRUE(out.has_value());
    const auto lines = splitLines(*out);
    // Two lines are the id and exactly one log message.
    ASSERT_EQ(lines.size(), 2u) << *out;
    EXPECT_TRUE(looksLikeV4(lines[0])) << lines[0];
    EXPECT_NE(lines[0] + "\n", kept);
    EXPECT_NE(lines[1].find("this run only"), std::string::npos) << lines[1];
    // Gives read permission back so that this process can compare the contents even when it is not
    // root.
    ASSERT_EQ(::chmod((dir / "device_id").c_str(), 0600), 0);
    EXPECT_EQ(readBytes(dir / "device_id"), kept) << "the player's id is still there for the next run";
}

TEST(DeviceId, AnythingButARegularFileIsLeftAloneWithoutWaitingOnIt) {
    struct Case {
        const char* name;
        std::function<void(const std::filesystem::path&)> make;
        std::filesystem::file_type type;
    };
    const Case cases[] = {
        // Opening a FIFO for reading waits for a writer that never comes.
        {"fifo", [](const auto& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0); }, std::filesystem::file_type::fifo},
        {"folder", [](const auto& p) { std::filesystem::create_directory(p); }, std::filesystem::file_type::directory},
        {"symlink loop", [](const auto& p) { std::filesystem::create_symlink(p.filename(), p); },
         std::filesystem::file_type::symlink},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDir dir;
        const auto file = dir / "device_id";
        c.make(file);
        // A child process can be given a deadline, whereas a call that blocked on the FIFO in this
        // process would hang the whole test run.
        Child child([&] { return idAndLog(dir.path()); });
        const auto out = child.result(std::chrono::seconds(5));
        ASSERT_TRUE(out.has_value()) << "the start did not finish";
        const auto lines = splitLines(*out);
        ASSERT_EQ(lines.size(), 2u) << *out;
        EXPECT_TRUE(looksLikeV4(lines[0])) << lines[0];
        EXPECT_NE(lines[1].find("this run only"), std::string::npos) << lines[1];
        // symlink_status looks at the link itself. Following it would run into the loop and report
        // an error, not the type.
        EXPECT_EQ(std::filesystem::symlink_status(file).type(), c.type);
    }
}

TEST(DeviceId, CopiesStartingAtOnceOnAFreshFolderAgreeOnOneId) {
    // A race may not show in a single try, so it is repeated: 40 rounds of 4 copies make 160
    // starts.
    constexpr int kRounds = 40;
    constexpr int kCopies = 4;
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        ScratchDir dir;
        // Not created beforehand, so the copies race to make the folder as well as the file.
        const auto dataDir = dir / "grisk";
        std::vector<std::unique_ptr<Child>> copies;
        // Held children wait until release, so all of them are ready before the first one starts
        // and their runs can overlap.
        for (int i = 0; i < kCopies; ++i)
            copies.push_back(std::make_unique<Child>([&] { return idAndLog(dataDir); }, Child::Options{.held = true}));
        for (auto& c : copies) c->release();
        std::vector<std::string> outs;
        for (auto& c : copies) {
            const auto out = c->result();
            ASSERT_TRUE(out.has_value());
            outs.push_back(*out);
        }
        ASSERT_TRUE(looksLikeV4(outs[0])) << outs[0];
        // outs[0] matched the id pattern as a whole, so it holds no log lines, and equality
        // carries that over to the other copies.
        for (const auto& out : outs) ASSERT_EQ(out, outs[0]) << "one device, one id, and nothing logged";
        ASSERT_EQ(readBytes(dataDir / "device_id"), outs[0] + "\n");
        std::vector<std::string> left;
        for (const auto& e : std::filesystem::directory_iterator(dataDir)) left.push_back(e.path().filename());
        ASSERT_EQ(left, std::vector<std::string>{"device_id"}) << "no temporary file is left behind";
    }
}

}  // namespace
