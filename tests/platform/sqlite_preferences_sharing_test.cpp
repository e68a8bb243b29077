// Copies of the game sharing one data folder must each save what they are
// told, and a folder the game cannot write must still show the player what
// was saved before.

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <algorithm>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/sqlite_preferences.hpp"
#include "test_support.hpp"
#include "tests/support/log_capture.hpp"

namespace {

namespace fs = std::filesystem;
using platform::SqlitePreferences;
using platform::testing_support::Child;
using platform::testing_support::readBytes;
using platform::testing_support::ScratchDir;
using testing_support::LogCapture;

// Runs in a child: opens the store, writes `writes` keys named after the copy
// and reports "persistent <0|1> errors <n>".
std::string openAndWrite(const fs::path& file, int copy, int writes) {
    // Capturing starts before the open, so an error logged while opening is counted in the report
    // too.
    LogCapture log;
    auto prefs = SqlitePreferences::open(file);
    // The copy number is part of the key (copy 1, write 2 stores 2 under "copy1-2"), so no copy
    // overwrites another's value and a missing one is a lost write.
    for (int i = 0; i < writes; ++i) prefs->setInt("copy" + std::to_string(copy) + "-" + std::to_string(i), i);
    // The text is built before prefs is destroyed, so a failure during closing is not in it; only
    // rereading the file afterwards shows that.
    return "persistent " + std::to_string(prefs->persistent()) + " errors " + std::to_string(log.errors.size()) +
           (log.errors.empty() ? "" : ": " + log.errors[0]);
}

// Starts `copies` children at the same moment and returns what each reported.
std::vector<std::string> runTogether(const fs::path& file, int copies, int writes) {
    std::vector<std::unique_ptr<Child>> children;
    for (int c = 0; c < copies; ++c)
        children.push_back(
            std::make_unique<Child>([=] { return openAndWrite(file, c, writes); }, Child::Options{.held = true}));
    // Releasing starts only after the last child exists, so the opens overlap instead of running
    // one after another.
    for (auto& child : children) child->release();
    std::vector<std::string> out;
    // A child that gives no result becomes "did not finish", which fails the callers' exact
    // comparison like any other bad report.
    for (auto& child : children) out.push_back(child->result(std::chrono::seconds(120)).value_or("did not finish"));
    return out;
}

// Call this once the writers have ended. The fallback of -1 is never a written value; with 0, a
// lost first write would pass as saved.
void expectEveryWriteSaved(const fs::path& file, int copies, int writes) {
    auto prefs = SqlitePreferences::open(file);
    int missing = 0;
    for (int c = 0; c < copies; ++c)
        for (int i = 0; i < writes; ++i)
            if (prefs->getInt("copy" + std::to_string(c) + "-" + std::to_string(i), -1) != i) ++missing;
    EXPECT_EQ(missing, 0) << "writes lost";
}

TEST(SharedStore, TwoCopiesStartingOnAFreshFolderBothSave) {
    constexpr int kRounds = 30;
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        ScratchDir dir;
        // The "grisk" folder does not exist yet, so both children also compete to create it, once
        // per round.
        const fs::path file = dir / "grisk" / "prefs.db";
        for (const auto& report : runTogether(file, 2, 1)) ASSERT_EQ(report, "persistent 1 errors 0");
        expectEveryWriteSaved(file, 2, 1);
    }
}

TEST(SharedStore, ThreeCopiesWritingAtOnceLoseNoWrite) {
    constexpr int kRounds = 3;
    constexpr int kWrites = 300;
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        ScratchDir dir;
        const fs::path file = dir / "prefs.db";
        // The temporary store is gone by the end of this statement, so no open store is carried
        // into the children and they compete over writes, not over creating the file.
        SqlitePreferences::open(file)->setInt("created", 1);
        for (const auto& report : runTogether(file, 3, kWrites)) ASSERT_EQ(report, "persistent 1 errors 0");
        expectEveryWriteSaved(file, 3, kWrites);
    }
}

TEST(SharedStore, AWriteWaitsOutAnotherCopyHoldingTheStoreLongerThanTheBusyTimeout) {
    ScratchDir dir;
    const fs::path file = dir / "prefs.db";
    auto prefs = SqlitePreferences::open(file);
    prefs->setInt("pref_coins", 10);
    prefs->flushAndWait();

    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &other), SQLITE_OK);
    // IMMEDIATE takes the write lock right here; a plain BEGIN would lock nothing until its first
    // write.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    std::thread holder([other] {
        std::this_thread::sleep_for(std::chrono::milliseconds(3000));
        sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
    });
    LogCapture log;
    prefs->setInt("pref_coins", 20);
    prefs->flushAndWait();
    // The holder still uses this connection for its COMMIT, so it must end before the close.
    holder.join();
    sqlite3_close(other);
    EXPECT_TRUE(log.lines.empty()) << log.text();
    // Reads through a new store, since prefs would show 20 even if the file had not taken it.
    EXPECT_EQ(SqlitePreferences::open(file)->getInt("pref_coins", 0), 20);
}

TEST(ReadOnlyFolder, ShowsTheSavedSettingsAndSaysChangesAreNotSaved) {
    ScratchDir dir;
    const fs::path folder = dir / "grisk";
    const fs::path file = folder / "prefs.db";
    {
        auto prefs = SqlitePreferences::open(file);
        prefs->setInt("pref_coins", 250);
        prefs->setString("pref_nickname", "Anna");
    }
    const std::string saved = readBytes(file);
    // Mode 0555 still lets files be found and read but none be created, which also rules out new
    // SQLite side files.
    ASSERT_EQ(::chmod(folder.c_str(), 0555), 0);
    ASSERT_EQ(::chmod(file.c_str(), 0444), 0);

    Child child(
        [&] {
            LogCapture log;
            auto prefs = SqlitePreferences::open(file);
            std::string out = std::to_string(prefs->getInt("pref_coins", 0)) + " " +
                              prefs->getString("pref_nickname", "-") + " persistent " +
                              std::to_string(prefs->persistent());
            // The run goes on as usual; only nothing reaches the file.
            prefs->setInt("pref_coins", 240);
            out += " then " + std::to_string(prefs->getInt("pref_coins", 0));
            for (const auto& line : log.lines) out += "\n" + line;
            return out;
        },
        {.withoutRoot = true});
    // The result is only checked once the folder is writable again, because a failed ASSERT leaves
    // the test at once.
    const auto out = child.result();
    ::chmod(folder.c_str(), 0755);
    ASSERT_TRUE(out.has_value());
    const std::string firstLine = out->substr(0, out->find('\n'));
    EXPECT_EQ(firstLine, "250 Anna persistent 0 then 240");
    // Each log line was added with a leading newline, so counting newlines here counts log lines;
    // with none logged this is empty and the count is 0.
    const std::string log = out->substr(firstLine.size());
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
    EXPECT_NE(log.find("cannot be saved this run"), std::string::npos) << log;
    EXPECT_TRUE(readBytes(file) == saved) << "the store is left as it was";
}

}  // namespace
