// A game killed at any moment (crash, task manager, battery pull) must lose
// no setting it was told had been saved, and must leave a readable store.
// A child process writes settings as fast as it can and reports each write
// the store's writer committed; the parent kills it at random moments and checks.

#include <gtest/gtest.h>
#include <poll.h>
#include <sqlite3.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/sqlite_preferences.hpp"
#include "test_support.hpp"
#include "tests/support/log_capture.hpp"

namespace {

namespace fs = std::filesystem;
using platform::SqlitePreferences;
using testing_support::LogCapture;
using platform::testing_support::ScratchDir;

constexpr int kKeys = 8;
constexpr int kRounds = 5;

std::string keyFor(int32_t value) { return "k" + std::to_string(value % kKeys); }

// Runs in the forked child: only the store and raw syscalls, then _exit, so
// nothing of the test framework runs twice.
[[noreturn]] void writeUntilKilled(const fs::path& file, int32_t first, int ackFd) {
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    auto prefs = SqlitePreferences::open(file);
    for (int32_t i = first; i < first + 1'000'000; ++i) {
        prefs->setInt(keyFor(i), i);
        prefs->flushAndWait();
        if (::write(ackFd, &i, sizeof i) != static_cast<ssize_t>(sizeof i)) ::_exit(2);
    }
    ::_exit(0);
}

std::string integrityCheck(const fs::path& file) {
    sqlite3* db = nullptr;
    std::string verdict = "cannot open";
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &stmt, nullptr) == SQLITE_OK &&
            sqlite3_step(stmt) == SQLITE_ROW) {
            verdict = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
        } else {
            verdict = sqlite3_errmsg(db);
        }
        sqlite3_finalize(stmt);
    }
    sqlite3_close(db);
    return verdict;
}

// Appends every whole value waiting in the pipe; blocks until EOF when drain is set.
void readAcks(int fd, std::vector<int32_t>& acks, std::string& partial, bool drain) {
    char buf[4096];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n <= 0) break;
        partial.append(buf, static_cast<size_t>(n));
        while (partial.size() >= sizeof(int32_t)) {
            int32_t v = 0;
            std::memcpy(&v, partial.data(), sizeof v);
            acks.push_back(v);
            partial.erase(0, sizeof v);
        }
        if (!drain) break;
    }
}

TEST(SqlitePreferencesCrash, KilledWriterLosesNoAcknowledgedValue) {
    ScratchDir dir;
    const fs::path file = dir / "prefs.db";
    const uint32_t seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> killAfterMs(5, 50);

    std::map<int32_t, int32_t> acknowledged;  // key index -> last value acknowledged
    int32_t next = 1;

    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(fds[0]);
            writeUntilKilled(file, next, fds[1]);
        }
        ::close(fds[1]);

        // Start the clock only once the child is writing, so every round
        // interrupts real writes rather than the open.
        std::vector<int32_t> acks;
        std::string partial;
        pollfd pfd{fds[0], POLLIN, 0};
        const bool writing = ::poll(&pfd, 1, 60'000) == 1;
        if (writing) {
            readAcks(fds[0], acks, partial, /*drain=*/false);
            std::this_thread::sleep_for(std::chrono::milliseconds(killAfterMs(rng)));
        }
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        readAcks(fds[0], acks, partial, /*drain=*/true);
        ::close(fds[0]);

        ASSERT_TRUE(writing) << "the writer never acknowledged a write";
        ASSERT_TRUE(WIFSIGNALED(status)) << "the writer stopped before it was killed";
        ASSERT_FALSE(acks.empty());
        for (size_t i = 0; i < acks.size(); ++i) {
            ASSERT_EQ(acks[i], next + static_cast<int32_t>(i));
            acknowledged[acks[i] % kKeys] = acks[i];
        }
        const int32_t inFlight = acks.back() + 1;

        ASSERT_EQ(integrityCheck(file), "ok");
        LogCapture log;
        auto prefs = SqlitePreferences::open(file);
        EXPECT_TRUE(log.lines.empty()) << log.text();
        for (int32_t k = 0; k < kKeys; ++k) {
            const int32_t got = prefs->getInt(keyFor(k), 0);
            const int32_t want = acknowledged.count(k) ? acknowledged[k] : 0;
            if (k == inFlight % kKeys) {
                EXPECT_TRUE(got == want || got == inFlight)
                    << "key " << k << " holds " << got << ", expected " << want << " or " << inFlight;
                // Whichever it is, it is now on disk for the rounds that follow.
                acknowledged[k] = got;
            } else {
                EXPECT_EQ(got, want) << "key " << k;
            }
        }
        // The next writer starts past anything this one may have committed.
        next = inFlight + 1;
    }
    for (const auto& entry : fs::directory_iterator(dir.path())) {
        EXPECT_EQ(entry.path().filename().string().find(".corrupt-"), std::string::npos) << entry.path();
    }
}

}  // namespace
