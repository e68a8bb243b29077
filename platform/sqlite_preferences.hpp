#pragma once
// Player settings kept in one SQLite file in the data directory. The store
// holds every value in memory: a getter reads that copy and never waits for
// the disk or for a lock the writer thread holds across a sync, and a set*
// call changes it at once. The writer thread commits what was set, together
// in one transaction, kCommitDelay after the first change or at once when
// flush() asks. A commit that fails (a full disk, another copy of the game
// holding the file too long) keeps its values, in memory and queued, and is
// tried again, with one error line. Call it from one thread (the main thread).

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <variant>

#include "platform/error_log.hpp"
#include "platform/preferences.hpp"

struct sqlite3;
struct sqlite3_stmt;

namespace platform {

class SqlitePreferences final : public Preferences {
public:
    // Changes wait this long for others to join their commit, unless flushed.
    static constexpr std::chrono::milliseconds kCommitDelay{1000};
    // A failed commit is tried again after this, doubling with each of these
    // tries that fails too, up to kMostRetry; flush() tries at once.
    static constexpr std::chrono::milliseconds kFirstRetry{500};
    static constexpr std::chrono::milliseconds kMostRetry{30000};

    // Never returns null. A file that is not a readable store is moved aside to
    // "<file>.corrupt-<unix-millis>" (with its -wal/-shm) and a fresh store is
    // started; so is anything else found under the store's name (a folder, a
    // FIFO, a link), or, when it cannot be moved, one line says what to do.
    // A whole store that cannot be written (a read-only folder, a full disk) is
    // read into memory: its settings show, changes last this run only. If no
    // file can be used at all, values are kept in memory from defaults. Either
    // way exactly one error line goes to the log. While another copy of the
    // game holds the file, opening and each write keep trying for a while. A
    // store that does not exist yet is made by the writer thread for its first
    // commit, so the first start of the game does not wait for the disk either.
    [[nodiscard]] static std::unique_ptr<SqlitePreferences> open(const std::filesystem::path& file);

    ~SqlitePreferences() override;
    SqlitePreferences(const SqlitePreferences&) = delete;
    SqlitePreferences& operator=(const SqlitePreferences&) = delete;

    int32_t getInt(const std::string& key, int32_t def) override;
    void setInt(const std::string& key, int32_t v) override;
    std::string getString(const std::string& key, const std::string& def) override;
    void setString(const std::string& key, const std::string& v) override;
    bool hasKey(const std::string& key) override;
    PreferenceType storedType(const std::string& key) override;

    // Asks the writer to commit every value set so far now, all in one
    // transaction; returns at once.
    void flush() override;
    // Returns once every set* call made before it has been committed or its
    // commit has failed (it is then still queued): what a caller that must
    // know a value is on disk waits for (tests, a program about to exit).
    void flushAndWait();

    // False when open() had to fall back to memory: nothing will be saved.
    // Has the writer make a store that did not exist, and waits for it.
    bool persistent();

private:
    // A value of a type this game never writes: reads as the default.
    struct Foreign {
        bool operator==(const Foreign&) const = default;
    };
    using Value = std::variant<int32_t, std::string, Foreign>;
    using Values = std::map<std::string, Value, std::less<>>;
    using Batch = std::map<std::string, Value>;  // newest value per key
    struct Connection;

    SqlitePreferences(std::filesystem::path file, Values values, std::unique_ptr<Connection> connection);
    void queue(const std::string& key, Value value);
    void writeLoop();
    // Makes a store that did not exist (the writer's, with the lock held on entry and exit).
    void openDeferred(std::unique_lock<std::mutex>& lock);
    // One transaction of the whole batch; the reason when it failed.
    std::optional<std::string> commit(const Batch& batch);
    void noteCommit(const Batch& batch, const std::optional<std::string>& failure);

    const std::filesystem::path file_;
    Values values_;  // the caller's thread only: every value as last set or read from the file

    // The writer's own: the connection and what it reports.
    std::unique_ptr<Connection> connection_;
    RepeatedErrorLog writeErrors_;
    bool failing_ = false;
    std::chrono::milliseconds retryWait_ = kFirstRetry;

    // Guards what follows; held only to hand writes over, never across a commit.
    std::mutex mutex_;
    std::condition_variable wake_;  // a write or a flush came, or the store is closing
    std::condition_variable tried_;  // the writer finished a commit, or opened the store
    Batch pending_;                // not yet committed
    std::chrono::steady_clock::time_point commitAt_{};  // when the pending writes are due
    uint64_t queued_ = 0;          // how many writes were made
    uint64_t triedTo_ = 0;         // this many were committed or failed
    bool flushAsked_ = false;
    bool opened_ = false;          // the connection is ready (or known to be memory only)
    bool openAsked_ = false;       // persistent() waits to know
    bool persistent_ = true;
    bool closing_ = false;
    std::thread writer_;  // last: it starts once everything above exists
};

}  // namespace platform
