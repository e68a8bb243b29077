#pragma once
// Player settings kept in one SQLite file in the data directory. Every set*
// call is committed and synced to disk before it returns. Not thread-safe:
// use it from the main thread.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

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

    // False when open() had to fall back to memory: nothing will be saved.
    bool persistent() const { return persistent_; }

private:
    SqlitePreferences(sqlite3* db, sqlite3_stmt* select, sqlite3_stmt* upsert, bool persistent);

    // Runs the cached SELECT for key; onRow sees the statement when a row exists.
    template <typename OnRow>
    void lookup(const std::string& key, OnRow onRow);
    template <typename BindValue>
    void store(const std::string& key, BindValue bindValue);

    sqlite3* db_;
    sqlite3_stmt* select_;
    sqlite3_stmt* upsert_;
    bool persistent_;
    // A full disk fails every save; the log gets the first and a count.
    RepeatedErrorLog writeErrors_;
};

}  // namespace platform
