#pragma once
// What the SQLite stores in the data directory share about their files:
// telling a damaged store from a busy or unwritable place, checking a store
// when it is opened, and moving a damaged one aside with the files SQLite
// keeps beside it.

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

struct sqlite3;

namespace platform::sqlite_store {

struct Failure {
    std::string reason;
    // True when the file is there but is not a store we can read; false for
    // problems with the place it lives in (permissions, I/O, a full disk).
    bool unreadable = false;
    // Another connection held the file past the busy timeout: worth another try.
    bool busy = false;
};

// A SQLite result code as a failure of `step`, with the connection's message.
[[nodiscard]] Failure failureFrom(sqlite3* db, int rc, const char* step);
[[nodiscard]] bool isBusyCode(int rc);

// PRAGMA integrity_check: nothing when the store is whole.
[[nodiscard]] std::optional<Failure> checkIntegrity(sqlite3* db);

// How long a store keeps trying while another copy of the game holds its file
// (two copies started at once both create and switch a fresh store).
constexpr std::chrono::milliseconds kBusyRetryFor{15000};
constexpr std::chrono::milliseconds kBusyRetryPause{20};

// Runs attempt() (returning std::optional<Failure>) again while it fails busy,
// until kBusyRetryFor has passed. SQLite's own busy handler does not cover
// every lock: switching a fresh file to WAL, for one, fails at once.
template <typename Attempt>
std::optional<Failure> retryWhileBusy(Attempt attempt) {
    const auto giveUpAt = std::chrono::steady_clock::now() + kBusyRetryFor;
    for (;;) {
        std::optional<Failure> failure = attempt();
        if (!failure || !failure->busy || std::chrono::steady_clock::now() >= giveUpAt) return failure;
        std::this_thread::sleep_for(kBusyRetryPause);
    }
}

// The side files (-wal, -shm, -journal) there before a store was looked at:
// a failed look may create empty ones, and those belong to nobody.
class SideFiles {
public:
    explicit SideFiles(const std::filesystem::path& store);
    // Removes the side files that were not there when this was made.
    void removeCreated() const;
    bool existed(const std::string& suffix) const;

private:
    std::filesystem::path store_;
    std::vector<std::string> existing_;
};

// What stands under the store's name when it is not a regular file ("a
// folder", "a FIFO", "a symbolic link", ...), or nothing when it is one or
// nothing is there. Such a thing holds no store of ours, and SQLite cannot
// make one while it is there (a FIFO would even hold the open for good).
[[nodiscard]] std::optional<std::string> notAFile(const std::filesystem::path& file);

// Renames the store and the side files it had (see SideFiles) to
// "<file>.corrupt-<unix-millis>..." and removes side files that an open
// attempt created. Returns the new name of the store, or nothing with why set.
[[nodiscard]] std::optional<std::filesystem::path> moveAside(const std::filesystem::path& file, const SideFiles& before,
                                                             std::string& why);

// A "file:" URI naming path for sqlite3_open_v2 with SQLITE_OPEN_URI, every
// byte that could start a URI part escaped, and query appended ("mode=ro").
[[nodiscard]] std::string fileUri(const std::filesystem::path& path, const std::string& query);

}  // namespace platform::sqlite_store
