// A damaged preferences file must never stop the game or be thrown away: it
// is kept beside the store under a new name and the game starts from defaults.
// A write that fails while running leaves the stored values as they were.

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <optional>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <ostream>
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
using platform::testing_support::randomBytes;
using platform::testing_support::readBytes;
using platform::testing_support::ScratchDir;
using platform::testing_support::writeBytes;
using testing_support::LogCapture;

int64_t nowMillis() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// The bytes of a real store big enough to span many pages.
std::string healthyStoreBytes(const ScratchDir& dir) {
    const auto file = dir / "healthy.db";
    {
        auto p = SqlitePreferences::open(file);
        for (int i = 0; i < 100; ++i) p->setString("key" + std::to_string(i), std::string(500, 'v'));
    }
    return readBytes(file);
}

std::string foreignDatabaseBytes(const ScratchDir& dir) {
    const auto file = dir / "foreign.db";
    sqlite3* db = nullptr;
    sqlite3_open(file.c_str(), &db);
    sqlite3_exec(db, "CREATE TABLE preferences(a, b, c); INSERT INTO preferences VALUES(1, 2, 3)", nullptr, nullptr,
                 nullptr);
    sqlite3_close(db);
    return readBytes(file);
}

struct DamageCase {
    const char* name;
    std::function<std::string(const ScratchDir&)> bytes;
};

// Names the case in failure messages instead of dumping its bytes.
void PrintTo(const DamageCase& c, std::ostream* os) { *os << c.name; }

const DamageCase kDamage[] = {
    {"RandomBytes", [](const ScratchDir&) { return randomBytes(16384, 1); }},
    {"HeaderThenGarbage",
     [](const ScratchDir& d) { return healthyStoreBytes(d).substr(0, 100) + randomBytes(16284, 2); }},
    {"TruncatedToHalf",
     [](const ScratchDir& d) {
         auto b = healthyStoreBytes(d);
         return b.substr(0, b.size() / 2);
     }},
    // The schema reads fine; only a full check finds the damage.
    {"OneDataPageGarbled",
     [](const ScratchDir& d) {
         auto b = healthyStoreBytes(d);
         const size_t page = 4096, middle = (b.size() / page / 2) * page;
         return b.replace(middle, page, randomBytes(page, 5));
     }},
    {"TruncatedInsideTheHeader", [](const ScratchDir& d) { return healthyStoreBytes(d).substr(0, 60); }},
    {"ForeignTableOfTheSameName", foreignDatabaseBytes},
};

// The files next to store whose names are "<store>.corrupt-<digits>".
std::vector<fs::path> movedAside(const fs::path& store) {
    const std::string prefix = store.filename().string() + ".corrupt-";
    std::vector<fs::path> out;
    for (const auto& entry : fs::directory_iterator(store.parent_path())) {
        const std::string name = entry.path().filename().string();
        if (name.rfind(prefix, 0) != 0) continue;
        const std::string rest = name.substr(prefix.size());
        if (!rest.empty() && rest.find_first_not_of("0123456789") == std::string::npos) {
            out.push_back(entry.path());
        }
    }
    return out;
}

class DamagedStore : public ::testing::TestWithParam<DamageCase> {
protected:
    ScratchDir dir;
    fs::path file = dir / "prefs.db";
};

TEST_P(DamagedStore, IsMovedAsideIntactAndAFreshStoreTakesOver) {
    const std::string original = GetParam().bytes(dir);
    writeBytes(file, original);

    const int64_t before = nowMillis();
    {
        LogCapture log;
        auto p = SqlitePreferences::open(file);
        const int64_t after = nowMillis();

        ASSERT_EQ(log.errors.size(), 1u) << log.text();
        EXPECT_EQ(log.lines, log.errors);

        const auto aside = movedAside(file);
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_TRUE(readBytes(aside[0]) == original) << "moved aside byte for byte";
        const int64_t stamp = std::stoll(aside[0].filename().string().substr(sizeof("prefs.db.corrupt-") - 1));
        EXPECT_GE(stamp, before);
        EXPECT_LE(stamp, after);
        EXPECT_TRUE(log.contains(aside[0].string())) << "names where it went";

        EXPECT_TRUE(p->persistent());
        EXPECT_FALSE(p->hasKey("key1"));
        EXPECT_EQ(p->getInt("volume", 7), 7);
        p->setInt("volume", 3);
    }
    LogCapture log;
    auto p = SqlitePreferences::open(file);
    EXPECT_EQ(p->getInt("volume", 7), 3);
    EXPECT_TRUE(log.lines.empty()) << log.text();
    EXPECT_EQ(movedAside(file).size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Cases, DamagedStore, ::testing::ValuesIn(kDamage),
                         [](const auto& param) { return std::string(param.param.name); });

TEST(DamagedStoreSideFiles, TravelWithTheStoreAndAnEarlierCopyIsNeverOverwritten) {
    ScratchDir dir;
    const fs::path file = dir / "prefs.db";
    const std::string walBytes = randomBytes(4096, 3);

    for (uint32_t round = 0; round < 2; ++round) {
        writeBytes(file, randomBytes(8192, 10 + round));
        writeBytes(fs::path(file.string() + "-wal"), walBytes);
        writeBytes(fs::path(file.string() + "-shm"), randomBytes(32768, 4));
        LogCapture log;
        auto p = SqlitePreferences::open(file);
        EXPECT_EQ(log.lines.size(), 1u) << log.text();
        p->setInt("round", static_cast<int32_t>(round));
    }
    // Each damaged store gets its own copy, even two within one millisecond.
    const auto aside = movedAside(file);
    ASSERT_EQ(aside.size(), 2u);
    for (const auto& a : aside) {
        EXPECT_TRUE(readBytes(fs::path(a.string() + "-wal")) == walBytes) << a;
        // The -shm is only an index SQLite rebuilds from the -wal whenever it
        // looks at one, so it moves along but its bytes are not kept.
        EXPECT_TRUE(fs::exists(fs::path(a.string() + "-shm"))) << a;
    }
    EXPECT_EQ(SqlitePreferences::open(file)->getInt("round", -1), 1);
}

TEST(HealthyStore, IsNeverMovedAside) {
    ScratchDir dir;
    const fs::path file = dir / "prefs.db";
    // An empty file is what an interrupted first run leaves; it holds nothing to keep.
    writeBytes(file, "");
    for (int i = 0; i < 3; ++i) {
        LogCapture log;
        auto p = SqlitePreferences::open(file);
        p->setInt("opens", p->getInt("opens", 0) + 1);
        EXPECT_TRUE(log.lines.empty()) << log.text();
    }
    EXPECT_EQ(SqlitePreferences::open(file)->getInt("opens", 0), 3);
    EXPECT_TRUE(movedAside(file).empty());
}

// Makes writes past a size limit fail the way a full disk does, for the
// lifetime of the object.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &old_);
        rlimit limited = old_;
        limited.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limited);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, oldHandler_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit old_{};
    void (*oldHandler_)(int) = nullptr;
};

TEST(FailingWrite, KeepsTheNewValueWithOneLineAndSavesItOnceTheDiskTakesIt) {
    ScratchDir dir;
    const fs::path file = dir / "prefs.db";
    auto p = SqlitePreferences::open(file);
    p->setString("name", "before");
    p->setInt("volume", 5);
    p->flushAndWait();

    const std::string secret = "token-" + std::string(4 << 20, 's');
    {
        FileSizeLimit limit(1 << 20);
        LogCapture log;
        p->setString("name", secret);
        p->flushAndWait();  // the limit holds for the writer thread too
        ASSERT_EQ(log.errors.size(), 1u) << log.text().substr(0, 500);
        EXPECT_EQ(log.lines, log.errors);
        EXPECT_TRUE(log.contains("name")) << "says which setting waits";
        EXPECT_FALSE(log.contains("token-")) << "values are never logged";
        // The game goes on with what it was told, not with what the disk last took.
        EXPECT_EQ(p->getString("name", ""), secret);
        {
            auto other = SqlitePreferences::open(file);
            EXPECT_EQ(other->getString("name", ""), "before") << "nothing half-written reached the file";
        }
    }
    // Room again: the next try saves it, and the next change with it.
    p->setInt("volume", 6);
    EXPECT_EQ(p->getInt("volume", 0), 6);
    p->flushAndWait();
    {
        auto other = SqlitePreferences::open(file);
        EXPECT_EQ(other->getString("name", ""), secret);
        EXPECT_EQ(other->getInt("volume", 0), 6);
    }
}

TEST(FailingWrite, IsTriedAgainWithoutAnyoneAsking) {
    ScratchDir dir;
    const fs::path file = dir / "prefs.db";
    auto p = SqlitePreferences::open(file);
    p->setInt("pref_coins", 10);
    p->flushAndWait();
    {
        FileSizeLimit limit(1);
        p->setString("pref_nickname", std::string(8192, 'n'));
        p->flushAndWait();
    }
    // Nobody sets or flushes anything now: the writer's own retry delivers it.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    std::string saved;
    while (saved.empty() && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        saved = SqlitePreferences::open(file)->getString("pref_nickname", "");
    }
    EXPECT_EQ(saved, std::string(8192, 'n'));
}

TEST(FailingWrite, ADiskThatStaysFullGivesOneLineNotOnePerWrite) {
    ScratchDir dir;
    auto p = SqlitePreferences::open(dir / "prefs.db");
    p->setInt("pref_coins", 10);
    p->flushAndWait();
    FileSizeLimit limit(1);
    LogCapture log;
    // A shooter game saves on every kill; a full disk must not fill the log with them.
    for (int i = 0; i < 600; ++i) {
        p->setString("pref_nickname", std::string(8192, 'n'));
        p->flushAndWait();  // each one a commit that fails, as when the game waited on them
    }
    EXPECT_EQ(log.errors.size(), 1u) << log.text().substr(0, 500);
    EXPECT_EQ(p->getInt("pref_coins", 0), 10);
    EXPECT_EQ(p->getString("pref_nickname", ""), std::string(8192, 'n'));
}

// A filesystem of `bytes` mounted at `at` that only this process sees (a
// mount namespace of its own, so nothing is left mounted if it dies). Run in
// a forked child: a process with threads cannot leave its mount namespace.
std::optional<std::string> mountSmallDisk(const fs::path& at, size_t bytes) {
    if (::unshare(CLONE_NEWNS) != 0) {
        // Not root: a user namespace of its own may mount (where the kernel allows it).
        const uid_t uid = ::geteuid();
        const gid_t gid = ::getegid();
        if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) return std::string("no mount namespace: ") + std::strerror(errno);
        const auto write = [](const char* file, const std::string& text) {
            std::ofstream out(file);
            out << text;
            return static_cast<bool>(out.flush());
        };
        if (!write("/proc/self/setgroups", "deny") || !write("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1") ||
            !write("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1"))
            return std::string("no user mapping");
    }
    if (::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        return std::string("cannot make mounts private: ") + std::strerror(errno);
    const std::string options = "size=" + std::to_string(bytes) + ",mode=0700";
    if (::mount("tmpfs", at.c_str(), "tmpfs", 0, options.c_str()) != 0)
        return std::string("cannot mount a tmpfs: ") + std::strerror(errno);
    return std::nullopt;
}

// Fills the filesystem holding `file` until a write fails for want of room.
bool fillDisk(const fs::path& file) {
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0) return false;
    const std::string chunk(4096, 'f');
    while (::write(fd, chunk.data(), chunk.size()) > 0) {
    }
    const bool full = errno == ENOSPC;
    ::close(fd);
    return full;
}

TEST(FullDisk, ChangesMadeWhileItIsFullAreShownKeptAndSavedOnceThereIsRoomAgain) {
    ScratchDir dir;
    const fs::path disk = dir / "disk";
    fs::create_directories(disk);
    Child child([&]() -> std::string {
        if (auto why = mountSmallDisk(disk, 512 * 1024)) return "skip " + *why;
        const fs::path file = disk / "prefs.db";
        std::string out;
        {
            auto p = SqlitePreferences::open(file);
            p->setInt("pref_coins", 100);
            p->setString("pref_nickname", "Mira");
            p->flushAndWait();
            if (!fillDisk(disk / "filler")) return "the disk did not fill";
            LogCapture log;
            // A shooter death with a disk that has no room left: coins, kills, best wave.
            for (int death = 1; death <= 20; ++death) {
                p->setInt("pref_coins", 100 + 10 * death);
                p->setInt("pref_score", death);
                p->setInt("pref_max_wave", death);
                p->flush();
            }
            p->flushAndWait();
            out += "shown " + std::to_string(p->getInt("pref_coins", 0)) + " " +
                   std::to_string(p->getInt("pref_score", 0)) + " errors " + std::to_string(log.errors.size());
            {
                auto other = SqlitePreferences::open(file);
                out += " on disk " + std::to_string(other->getInt("pref_coins", 0));
            }
            // Room again; nobody asks: the writer's own next try saves them.
            fs::remove(disk / "filler");
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            int32_t saved = 0;
            while (saved != 300 && std::chrono::steady_clock::now() < until) {
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
                saved = SqlitePreferences::open(file)->getInt("pref_coins", 0);
            }
            out += " then " + std::to_string(saved) + " lines " + std::to_string(log.lines.size());
            for (const auto& line : log.lines) out += "\n" + line;
        }
        ::umount(disk.c_str());
        return out;
    });
    const auto out = child.result();
    ASSERT_TRUE(out.has_value());
    if (out->rfind("skip ", 0) == 0) GTEST_SKIP() << *out;
    const std::string first = out->substr(0, out->find('\n'));
    EXPECT_EQ(first, "shown 300 20 errors 1 on disk 100 then 300 lines 2") << *out;
    EXPECT_NE(out->find("saved again"), std::string::npos) << *out;
    EXPECT_NE(out->find("pref_coins"), std::string::npos) << *out;
}

TEST(FullDiskAtStart, ShowsTheSavedSettingsAndSaysChangesAreNotSaved) {
    ScratchDir dir;
    const fs::path file = dir / "prefs.db";
    SqlitePreferences::open(file)->setInt("pref_coins", 250);
    FileSizeLimit limit(1);
    LogCapture log;
    auto p = SqlitePreferences::open(file);
    EXPECT_EQ(p->getInt("pref_coins", 0), 250);
    EXPECT_FALSE(p->persistent());
    ASSERT_EQ(log.errors.size(), 1u) << log.text();
    EXPECT_TRUE(log.contains("cannot be saved this run")) << log.text();
    EXPECT_TRUE(movedAside(file).empty()) << "a whole store is not moved aside";
}

TEST_P(DamagedStore, LeavesNoSideFilesThatWereNotThere) {
    writeBytes(file, GetParam().bytes(dir));
    LogCapture log;
    auto p = SqlitePreferences::open(file);
    const auto aside = movedAside(file);
    ASSERT_EQ(aside.size(), 1u);
    for (const char* suffix : {"-wal", "-shm", "-journal"})
        EXPECT_FALSE(fs::exists(fs::path(aside[0].string() + suffix))) << suffix;
}

}  // namespace
