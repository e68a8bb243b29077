// Behaviour every Preferences must share, run against the in-memory store and
// the SQLite one, plus what only the SQLite store promises: values survive a
// reopen with their types.

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <future>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/memory_preferences.hpp"
#include "platform/sqlite_preferences.hpp"
#include "test_support.hpp"
#include "tests/support/allocation_counter.hpp"
#include "tests/support/log_capture.hpp"

namespace {

using platform::MemoryPreferences;
using platform::Preferences;
using platform::PreferenceType;
using platform::SqlitePreferences;
using testing_support::LogCapture;
using platform::testing_support::ScratchDir;
using namespace std::string_literals;

// Holds zero, both signs and both ends of the 32-bit range, where a narrowing or sign mistake
// would show.
const std::vector<int32_t> kInts = {
    0, 1, -1, 42, -123456, std::numeric_limits<int32_t>::max(), std::numeric_limits<int32_t>::min()};

// The s suffix keeps the zero byte and what follows it. The accented text is split into pieces
// because a hex escape takes in following hex digits, so a "c" or "d" right after it would become
// part of the number.
const std::vector<std::string> kStrings = {
    "",
    "hello",
    "42",  // looks like a number but must stay a string
    "-7",
    "it's \"quoted\"",
    "two\nlines\ttabbed",
    "nul\0inside"s,
    "\xc3\xbcn\xc3\xaf"
    "c\xc3\xb8"
    "d\xc3\xa9 \xf0\x9f\x95\xaf",
    std::string(100000, 'x'),
};

// Keys that would break string-built SQL or pattern matching.
const std::vector<std::string> kAwkwardKeys = {
    "",   "plain", "with space", "it's",  "\"double\"", "'; DROP TABLE preferences; --",
    "k%", "k_",    "?1",         "a\0b"s, "a",          "\xd0\xba\xd0\xbb\xd1\x8e\xd1\x87",
};

struct MemoryStore {
    std::unique_ptr<Preferences> make() { return std::make_unique<MemoryPreferences>(); }
};

struct SqliteStore {
    // Declared in the store type so that the folder lives as long as the fixture and two tests do
    // not share a file.
    ScratchDir dir;
    std::unique_ptr<Preferences> make() { return SqlitePreferences::open(dir / "prefs.db"); }
};

template <typename Store>
class PreferencesContract : public ::testing::Test {
protected:
    // Comes before prefs, which is made from it. Prefs is destroyed first, so the SQLite file is
    // closed before its folder is removed.
    Store store;
    std::unique_ptr<Preferences> prefs = store.make();
};

using Stores = ::testing::Types<MemoryStore, SqliteStore>;
// Runs each typed test below once per store type. The tests reach members through this-> because
// the base class depends on the type parameter.
TYPED_TEST_SUITE(PreferencesContract, Stores);

TYPED_TEST(PreferencesContract, MissingKeysReadAsTheDefault) {
    for (const auto& key : kAwkwardKeys) {
        SCOPED_TRACE(::testing::PrintToString(key));
        EXPECT_FALSE(this->prefs->hasKey(key));
        EXPECT_EQ(this->prefs->getInt(key, -5), -5);
        EXPECT_EQ(this->prefs->getString(key, "fallback"), "fallback");
    }
}

TYPED_TEST(PreferencesContract, IntsRoundTripAndOverwrite) {
    for (int32_t v : kInts) {
        SCOPED_TRACE(v);
        this->prefs->setInt("volume", v);
        EXPECT_TRUE(this->prefs->hasKey("volume"));
        // The default is chosen to differ from the value, 1 for 0 and 0 for the rest, so a value
        // that was not stored cannot pass by chance.
        EXPECT_EQ(this->prefs->getInt("volume", v == 0 ? 1 : 0), v);
    }
}

TYPED_TEST(PreferencesContract, StringsRoundTripByteForByte) {
    for (const auto& v : kStrings) {
        // Only the first 40 bytes go in the trace, since one of the strings is 100000 long.
        SCOPED_TRACE(::testing::PrintToString(v.substr(0, 40)));
        this->prefs->setString("name", v);
        // The default "unset" is not among the tested strings. An empty default would hide a lost
        // empty string.
        EXPECT_EQ(this->prefs->getString("name", "unset"), v);
    }
}

TYPED_TEST(PreferencesContract, AValueOfTheOtherTypeReadsAsTheDefault) {
    auto& p = *this->prefs;
    p.setInt("count", 5);
    p.setString("digits", "42");
    // There is no conversion in either direction: 5 does not become "5", and "42" does not become
    // 42, although hasKey sees both.
    EXPECT_EQ(p.getString("count", "def"), "def");
    EXPECT_EQ(p.getInt("digits", -1), -1);
    EXPECT_TRUE(p.hasKey("count"));
    EXPECT_TRUE(p.hasKey("digits"));

    // Rewriting with the other type replaces the value and its type.
    p.setString("count", "five");
    EXPECT_EQ(p.getInt("count", -1), -1);
    EXPECT_EQ(p.getString("count", "def"), "five");
    p.setInt("digits", 42);
    EXPECT_EQ(p.getString("digits", "def"), "def");
    EXPECT_EQ(p.getInt("digits", -1), 42);
}

TYPED_TEST(PreferencesContract, StoredTypeIsTheTypeOfTheLastWrite) {
    auto& p = *this->prefs;
    EXPECT_EQ(p.storedType("count"), PreferenceType::None);
    // Sentinel-looking values must not confuse the answer.
    const std::vector<std::pair<std::function<void()>, PreferenceType>> writes = {
        {[&] { p.setInt("count", std::numeric_limits<int32_t>::min()); }, PreferenceType::Int},
        {[&] { p.setString("count", "42"); }, PreferenceType::String},
        {[&] { p.setString("count", ""); }, PreferenceType::String},
        {[&] { p.setInt("count", 0); }, PreferenceType::Int},
        {[&] { p.setInt("count", std::numeric_limits<int32_t>::max()); }, PreferenceType::Int},
    };
    // The writes run in order on one key, so each answer also shows that the type left by the
    // write before it is gone.
    for (size_t i = 0; i < writes.size(); ++i) {
        SCOPED_TRACE(i);
        writes[i].first();
        EXPECT_EQ(p.storedType("count"), writes[i].second);
    }
    // Keys differ by case, so "Count" is still unset.
    EXPECT_EQ(p.storedType("Count"), PreferenceType::None);
}

TYPED_TEST(PreferencesContract, KeysAreStoredLiterally) {
    auto& p = *this->prefs;
    // All keys are written before any is read, so two that were taken for the same one would show.
    // If "a\0b" (index 9) were cut at its zero byte, the later write to "a" would replace it and
    // it would read back 10.
    for (size_t i = 0; i < kAwkwardKeys.size(); ++i) p.setInt(kAwkwardKeys[i], static_cast<int32_t>(i));
    for (size_t i = 0; i < kAwkwardKeys.size(); ++i) {
        SCOPED_TRACE(::testing::PrintToString(kAwkwardKeys[i]));
        EXPECT_EQ(p.getInt(kAwkwardKeys[i], -1), static_cast<int32_t>(i));
    }
    // Pattern characters match only themselves.
    EXPECT_FALSE(p.hasKey("kx"));
    // A "%" that worked as a pattern would match zero characters too, so the stored "k%" would
    // answer for "k".
    EXPECT_FALSE(p.hasKey("k"));
    // This key is two bytes long, and lies between the stored "a" and "a\0b". It is found only if
    // the length is ignored somewhere.
    EXPECT_FALSE(p.hasKey("a\0"s));
}

// Gives a path but opens nothing, because these tests decide themselves when the file is opened,
// closed or changed by another connection.
class SqlitePreferencesFile : public ::testing::Test {
protected:
    ScratchDir dir;
    std::filesystem::path file = dir / "prefs.db";
};

TEST_F(SqlitePreferencesFile, ReopenSeesEveryValueWithItsType) {
    {
        auto p = SqlitePreferences::open(file);
        // The "int" and "str" prefixes keep these keys apart from each other and from the awkward
        // ones.
        for (size_t i = 0; i < kInts.size(); ++i) p->setInt("int" + std::to_string(i), kInts[i]);
        for (size_t i = 0; i < kStrings.size(); ++i) p->setString("str" + std::to_string(i), kStrings[i]);
        for (const auto& key : kAwkwardKeys) p->setString(key, "v:" + key);
    }
    // Started after the first store is closed, so the check at the end covers only the reopening.
    LogCapture log;
    auto p = SqlitePreferences::open(file);
    EXPECT_TRUE(p->persistent());
    for (size_t i = 0; i < kInts.size(); ++i) {
        EXPECT_EQ(p->getInt("int" + std::to_string(i), 0), kInts[i]) << i;
        EXPECT_EQ(p->getString("int" + std::to_string(i), "def"), "def") << i;
    }
    for (size_t i = 0; i < kStrings.size(); ++i) {
        EXPECT_EQ(p->getString("str" + std::to_string(i), "unset"), kStrings[i]) << i;
        // Strings such as "42" and "-7" must still be strings after a trip through the file, so
        // reading them as numbers gives the default.
        EXPECT_EQ(p->getInt("str" + std::to_string(i), -99), -99) << i;
    }
    for (const auto& key : kAwkwardKeys) EXPECT_EQ(p->getString(key, ""), "v:" + key);
    EXPECT_TRUE(log.lines.empty()) << log.text();
}

TEST_F(SqlitePreferencesFile, AFlushCommitsEverythingSetBeforeItInOneTransaction) {
    // A purchase is three writes; a game killed at any moment after the
    // flush has all three or (before it) none, never coins gone and no gun.
    auto p = SqlitePreferences::open(file);
    p->setInt("pref_coins", 100);
    // Waits here so that the watcher starts from a known committed state, with 100 coins and
    // nothing else.
    p->flushAndWait();
    // A separate connection sees only what has been committed, which is what a restarted game
    // would find.
    sqlite3* watcher = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &watcher), SQLITE_OK);
    p->setInt("pref_coins", 40);
    p->setInt("pref_current_weapon", 2);
    p->setInt("pref_has_weaponUzi", 1);
    // Does not wait for the commit, so the loop below can look while the writer is still at work.
    p->flush();
    // One SELECT reads from one consistent snapshot, so a mixture of old and new values could only
    // come from separate commits and not from the reading.
    const auto read = [&] {
        std::string out;
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(watcher, "SELECT key, value FROM preferences ORDER BY key", -1, &stmt, nullptr);
        while (sqlite3_step(stmt) == SQLITE_ROW)
            out += std::string(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0))) + "=" +
                   std::to_string(sqlite3_column_int(stmt, 1)) + " ";
        sqlite3_finalize(stmt);
        return out;
    };
    const std::string before = "pref_coins=100 ";
    const std::string after = "pref_coins=40 pref_current_weapon=2 pref_has_weaponUzi=1 ";
    // Looked at as fast as it can until the flush is on disk: no state in between is ever seen.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    std::string seen;
    // Leaves the loop when the new state appears or after ten seconds. On a timeout `seen` still
    // holds the old state, and the comparison after the loop fails.
    while ((seen = read()) != after && std::chrono::steady_clock::now() < until) {
        // Anything but the old state is a partial commit, for example "pref_coins=40 " without the
        // weapon.
        ASSERT_EQ(seen, before);
    }
    EXPECT_EQ(seen, after);
    sqlite3_close(watcher);
    // Another copy of the game opened now reads them all.
    EXPECT_EQ(SqlitePreferences::open(file)->getInt("pref_has_weaponUzi", 0), 1);
}

TEST_F(SqlitePreferencesFile, ReadingStoredValuesAllocatesNothingAndAsksNothingOfSqlite) {
    // A setting read on every shot must cost a frame no heap and no query.
    { SqlitePreferences::open(file)->setInt("pref_settings_vibration", 1); }
    // One setting is loaded from the file and the other is set in this run, so values from both
    // sources are measured.
    auto p = SqlitePreferences::open(file);
    p->setInt("pref_settings_captions", 2);
    // The writer must have finished, or its own allocations would be counted as if the getters had
    // made them.
    p->flushAndWait();
    // The keys are built before counting starts, because strings of this length usually need the
    // heap themselves.
    const std::string vibration = "pref_settings_vibration", captions = "pref_settings_captions",
                      missing = "pref_settings_missing";
    sqlite3_int64 sqliteAllocations = 0, highest = 0;
    // From here the high-water mark of SQLite's allocations grows only if something allocates.
    ASSERT_EQ(sqlite3_status64(SQLITE_STATUS_MALLOC_COUNT, &sqliteAllocations, &highest, 1), SQLITE_OK);
    int64_t sum = 0;
    uint64_t allocations = 0;
    {
        testing_support::AllocationCounter counter;
        // A thousand rounds make a cache that is filled or grown only now and then show up as
        // well.
        for (int i = 0; i < 1000; ++i) {
            sum += p->getInt(vibration, 0) + p->getInt(captions, 0) + p->getInt(missing, 7);
            sum += p->hasKey(vibration) + static_cast<int>(p->storedType(captions));
        }
        allocations = counter.count();
    }
    sqlite3_int64 now = 0;
    ASSERT_EQ(sqlite3_status64(SQLITE_STATUS_MALLOC_COUNT, &now, &highest, 0), SQLITE_OK);
    // One round adds 1 + 2 + 7 for the values, 1 for hasKey and the number of the Int type.
    // Checking the sum shows that the getters gave the right answers and keeps the loop from being
    // optimised away.
    EXPECT_EQ(sum, 1000 * (1 + 2 + 7 + 1 + static_cast<int>(PreferenceType::Int)));
    EXPECT_EQ(allocations, 0u);
    // The reset set the peak to the count at that moment. If SQLite had allocated on top of it,
    // the peak would now be higher.
    EXPECT_LE(highest, sqliteAllocations) << "SQLite allocated while settings were read";
}

TEST_F(SqlitePreferencesFile, GettersNeverWaitForTheWriterWhileItCannotCommit) {
    // Another connection holds the write lock for as long as the test runs, so
    // the writer is stuck in its commit; the game's reads must not be.
    auto p = SqlitePreferences::open(file);
    p->setInt("pref_settings_vibration", 1);
    p->setString("pref_nickname", "Mira");
    // These two values are committed before the lock is taken, so only pref_coins is left waiting.
    p->flushAndWait();
    sqlite3* blocker = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &blocker), SQLITE_OK);
    // BEGIN IMMEDIATE takes the write lock at once, whereas a plain BEGIN would wait until the
    // first write.
    ASSERT_EQ(sqlite3_exec(blocker, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    p->setInt("pref_coins", 7);
    p->flush();
    // The getters run on another thread so that this one can time them and still release the lock
    // if they are stuck.
    auto reads = std::async(std::launch::async, [&] {
        return std::to_string(p->getInt("pref_settings_vibration", 0)) + " " + p->getString("pref_nickname", "") +
               " " + std::to_string(p->getInt("pref_coins", 0)) + " " + std::to_string(p->hasKey("pref_coins"));
    });
    // The outcome is only remembered here. Asserting at once would leave the test with the lock
    // held, and the future's destructor would then wait for getters that cannot go on.
    const bool answered = reads.wait_for(std::chrono::seconds(1)) == std::future_status::ready;
    ASSERT_EQ(sqlite3_exec(blocker, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(blocker);
    EXPECT_TRUE(answered) << "a getter waited for the writer's commit";
    // The 7 was readable while its commit was still blocked, so getters see a value from the
    // moment it is set.
    EXPECT_EQ(reads.get(), "1 Mira 7 1");
}

TEST_F(SqlitePreferencesFile, WritesAreReadAtOnceWhileTheDiskIsBusyAndTheDestructorCommitsThemAll) {
    // Another connection holds the write lock, so the writer thread cannot
    // commit: a setter must still return at once, and its value be read back.
    { SqlitePreferences::open(file)->setInt("coins", 1); }
    sqlite3* blocker = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &blocker), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(blocker, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    {
        // Opening must also work while another connection holds the write lock, since the table is
        // already there from the block above.
        auto p = SqlitePreferences::open(file);
        p->setInt("coins", 2);
        p->setString("nick", "griskhunter");
        p->setInt("coins", 3);
        p->setString("country", "5");
        p->setInt("country", 7);  // a key's type follows its last write
        EXPECT_EQ(p->getInt("coins", 0), 3);
        EXPECT_EQ(p->getString("nick", ""), "griskhunter");
        EXPECT_EQ(p->getInt("nick", -1), -1);
        EXPECT_TRUE(p->hasKey("nick"));
        EXPECT_EQ(p->storedType("country"), PreferenceType::Int);
        EXPECT_EQ(p->getInt("country", 0), 7);
        {
            // Nothing has reached the file yet.
            sqlite3_stmt* stmt = nullptr;
            // Reads through the blocking connection, which has no part in the store's memory. It
            // finds the old 1 although getInt has just answered 3.
            ASSERT_EQ(sqlite3_prepare_v2(blocker, "SELECT value FROM preferences WHERE key = 'coins'", -1, &stmt,
                                         nullptr), SQLITE_OK);
            ASSERT_EQ(sqlite3_step(stmt), SQLITE_ROW);
            EXPECT_EQ(sqlite3_column_int(stmt, 0), 1);
            sqlite3_finalize(stmt);
        }
        // Must come before the store's block ends, as its destructor has to get the lock to commit
        // what is queued.
        ASSERT_EQ(sqlite3_exec(blocker, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
        // The store goes with writes still queued behind the lock just released.
    }
    sqlite3_close(blocker);
    auto reopened = SqlitePreferences::open(file);
    // The later of the two writes to the key wins, 3 and not 2.
    EXPECT_EQ(reopened->getInt("coins", 0), 3);
    EXPECT_EQ(reopened->getString("nick", ""), "griskhunter");
    EXPECT_EQ(reopened->storedType("country"), PreferenceType::Int);
    EXPECT_EQ(reopened->getInt("country", 0), 7);
}

TEST_F(SqlitePreferencesFile, CreatesMissingFolders) {
    // Neither "a" nor "b" exists yet, so more than one level of folders has to be made.
    const auto nested = dir / "a" / "b" / "prefs.db";
    {
        auto p = SqlitePreferences::open(nested);
        EXPECT_TRUE(p->persistent());
        p->setInt("x", 1);
    }
    EXPECT_EQ(SqlitePreferences::open(nested)->getInt("x", 0), 1);
}

TEST_F(SqlitePreferencesFile, IntegersWiderThan32BitsReadAsTheDefault) {
    // Only this game writes the file, but a hand-edited store must not wrap.
    { SqlitePreferences::open(file)->setInt("big", 1); }
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    // 4294967297 is 2^32 + 1, so cutting it to 32 bits would give 1, a believable value. The
    // default of 7 shows that it was turned down instead.
    ASSERT_EQ(
        sqlite3_exec(db, "UPDATE preferences SET value = 4294967297 WHERE key = 'big'", nullptr, nullptr, nullptr),
        SQLITE_OK);
    sqlite3_close(db);
    EXPECT_EQ(SqlitePreferences::open(file)->getInt("big", 7), 7);
}

TEST_F(SqlitePreferencesFile, ValuesTheGameNeverWritesAreOfAnotherType) {
    {
        auto p = SqlitePreferences::open(file);
        // The rows are first written by the store, because an UPDATE that matches no row also
        // succeeds and would leave nothing to test.
        p->setInt("big", 1);
        p->setInt("real", 1);
        p->setInt("blob", 1);
        p->setString("text", "kept");
    }
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    for (const char* sql : {"UPDATE preferences SET value = 4294967297 WHERE key = 'big'",
                            "UPDATE preferences SET value = 1.5 WHERE key = 'real'",
                            "UPDATE preferences SET value = x'00ff' WHERE key = 'blob'"})
        ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sql;
    sqlite3_close(db);
    auto p = SqlitePreferences::open(file);
    for (const char* key : {"big", "real", "blob"}) {
        SCOPED_TRACE(key);
        // The key exists, so the answer is Other and not None, and both getters fall back to their
        // defaults.
        EXPECT_EQ(p->storedType(key), PreferenceType::Other);
        EXPECT_EQ(p->getInt(key, 7), 7);
        EXPECT_EQ(p->getString(key, "def"), "def");
    }
    // The row that was not edited keeps its type: odd values beside it do not spoil the rest of
    // the store.
    EXPECT_EQ(p->storedType("text"), PreferenceType::String);
}

// What else may stand under the store's name, and how to make it.
struct InTheWay {
    const char* what;
    // A plain function pointer is enough because the lambdas in the table capture nothing.
    void (*make)(const std::filesystem::path&);
};

// The link points to a name that does not exist, so a check that follows links would report that
// nothing is there. Creating a database through it would put the file at the other end.
const InTheWay kInTheWay[] = {
    {"folder", [](const std::filesystem::path& f) { std::filesystem::create_directories(f / "inside"); }},
    {"FIFO", [](const std::filesystem::path& f) { ASSERT_EQ(::mkfifo(f.c_str(), 0600), 0); }},
    {"symbolic link", [](const std::filesystem::path& f) { std::filesystem::create_symlink(f.string() + ".elsewhere", f); }},
};

TEST_F(SqlitePreferencesFile, WhatIsNotAFileIsMovedAsideWithOneLineAndAFreshStoreKeepsTheSettings) {
    for (const InTheWay& c : kInTheWay) {
        SCOPED_TRACE(c.what);
        // A folder for each case, so that counting the moved files finds only this one's.
        ScratchDir folder;
        const auto store = folder / "prefs.db";
        c.make(store);
        // symlink_status looks at the link itself. The plain status call would follow it and
        // report a missing target.
        const auto kind = std::filesystem::symlink_status(store).type();
        {
            LogCapture log;
            auto p = SqlitePreferences::open(store);
            ASSERT_EQ(log.errors.size(), 1u) << log.text();
            EXPECT_TRUE(log.contains("moved it to")) << log.text();
            EXPECT_TRUE(p->persistent());
            p->setInt("pref_coins", 9);
        }
        // Kept as it was, under another name.
        int aside = 0;
        // Searches by prefix because the rest of the new name is not known here, and compares the
        // kind to show that the thing itself was moved and not replaced by a copy.
        for (const auto& entry : std::filesystem::directory_iterator(folder.path()))
            if (entry.path().filename().string().rfind("prefs.db.corrupt-", 0) == 0) {
                ++aside;
                EXPECT_EQ(std::filesystem::symlink_status(entry.path()).type(), kind);
            }
        EXPECT_EQ(aside, 1);
        // The second open finds a regular file with the saved setting, so it has nothing to
        // report.
        LogCapture log;
        EXPECT_EQ(SqlitePreferences::open(store)->getInt("pref_coins", 0), 9);
        EXPECT_TRUE(log.lines.empty()) << log.text();
    }
}

TEST_F(SqlitePreferencesFile, AFolderThatCannotBeMovedIsNamedWithWhatToDo) {
    std::filesystem::create_directories(file / "inside");
    // Renaming an entry needs write permission on the folder that holds it, so mode 0555 blocks
    // moving the obstacle aside as well as creating a new file.
    ASSERT_EQ(::chmod(dir.path().c_str(), 0555), 0);
    // Root is let through whatever the mode bits say, so the store has to be opened without those
    // rights for the rename to fail.
    platform::testing_support::Child child(
        [&] {
            LogCapture log;
            auto p = SqlitePreferences::open(file);
            p->setInt("x", 9);
            std::string out = std::to_string(p->getInt("x", 0)) + " persistent " + std::to_string(p->persistent());
            // Puts a line break before each log line, so the first line is the result and the
            // number of breaks is the number of log lines.
            for (const auto& line : log.lines) out += "\n" + line;
            return out;
        },
        {.withoutRoot = true});
    const auto out = child.result();
    ::chmod(dir.path().c_str(), 0755);
    // The mode is restored before the first assertion that can end the test, otherwise the scratch
    // folder could not be emptied.
    ASSERT_TRUE(out.has_value());
    // The value set in this run is still readable, but persistent() is false because nothing can
    // be saved.
    EXPECT_EQ(out->substr(0, out->find('\n')), "9 persistent 0");
    EXPECT_EQ(std::count(out->begin(), out->end(), '\n'), 1) << *out;
    EXPECT_NE(out->find(file.string() + " is a folder"), std::string::npos) << *out;
    EXPECT_NE(out->find("move or delete it"), std::string::npos) << *out;
    // With no way to move it, the folder and its contents must stay as they were.
    EXPECT_TRUE(std::filesystem::is_directory(file / "inside"));
}

}  // namespace
