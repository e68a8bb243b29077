#pragma once
// Player settings kept in one SQLite file in the data directory. A set* call
// is seen by every getter at once and committed and synced to disk by a writer
// thread of the store's own, so a frame never waits for the disk; flush() and
// the destructor wait for every write made before them. Call it from one
// thread (the main thread).

#include <condition_variable>
#include <cstdint>
#include <filesystem>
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
    // Never returns null. A file that is not a readable store is moved aside to
    // "<file>.corrupt-<unix-millis>" (with its -wal/-shm) and a fresh store is
    // started. A whole store that cannot be written (a read-only folder, a full
    // disk) is read into memory: its settings show, changes last this run only.
    // If no file can be used at all, values are kept in memory from defaults.
    // Either way exactly one error line goes to the log. While another copy of
    // the game holds the file, opening and each write keep trying for a while.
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

    // Returns once every set* call made before it is committed (or has failed,
    // with its error line): what a caller that must know a value is on disk waits for.
    void flush();

    // False when open() had to fall back to memory: nothing will be saved.
    bool persistent() const { return persistent_; }

private:
    SqlitePreferences(sqlite3* db, sqlite3_stmt* select, sqlite3_stmt* upsert, bool persistent);

    // Runs the cached SELECT for key; onRow sees the statement when a row exists.
    template <typename OnRow>
    void lookup(const std::string& key, OnRow onRow);
    template <typename BindValue>
    void store(const std::string& key, BindValue bindValue);

    using Value = std::variant<int32_t, std::string>;
    struct Pending {
        Value value;
        uint64_t sequence = 0;
    };
    // The value set but not yet committed, if any.
    std::optional<Value> pendingValue(const std::string& key);
    void queue(const std::string& key, Value value);
    void writeLoop();

    sqlite3* db_;
    sqlite3_stmt* select_;
    sqlite3_stmt* upsert_;
    bool persistent_;
    // A full disk fails every save; the log gets the first and a count.
    RepeatedErrorLog writeErrors_;

    // Guards the connection: the writer commits while the main thread reads.
    std::mutex dbMutex_;
    // Guards what follows: writes waiting for the writer, newest value per key.
    std::mutex pendingMutex_;
    std::condition_variable wake_;       // a write was queued, or the store is closing
    std::condition_variable committed_;  // the writer finished a batch
    std::map<std::string, Pending> pending_;
    uint64_t queued_ = 0;      // sequence of the last write made
    uint64_t committedTo_ = 0; // every write up to this one is committed or has failed
    bool closing_ = false;
    std::thread writer_;  // last: it starts once everything above exists
};

}  // namespace platform
