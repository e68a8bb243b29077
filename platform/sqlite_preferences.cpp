#include "platform/sqlite_preferences.hpp"

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <limits>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "platform/error_log.hpp"
#include "platform/sqlite_store_file.hpp"

namespace platform {
namespace fs = std::filesystem;

namespace {

// STRICT with an ANY column keeps each value's type exactly as bound: in a
// plain table the string "42" could come back as an integer.
constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS preferences("
    "key TEXT PRIMARY KEY NOT NULL, value ANY NOT NULL) STRICT";
constexpr const char* kSelect = "SELECT value FROM preferences WHERE key = ?1";
constexpr const char* kUpsert =
    "INSERT INTO preferences(key, value) VALUES(?1, ?2) "
    "ON CONFLICT(key) DO UPDATE SET value = excluded.value";

// Two copies of the game may share the store; a writer waits this long for
// the other one's transaction before SQLite reports it busy. A busy write is
// then tried again (sqlite_store::kBusyRetryFor), so a setting is not lost to
// a third copy that kept winning the lock.
constexpr int kBusyTimeoutMillis = 2000;

constexpr int kReadWrite = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;

using sqlite_store::failureFrom;
using OpenFailure = sqlite_store::Failure;

struct Opened {
    sqlite3* db = nullptr;
    sqlite3_stmt* select = nullptr;
    sqlite3_stmt* upsert = nullptr;
};

void closeQuietly(Opened& o) {
    sqlite3_finalize(o.select);
    sqlite3_finalize(o.upsert);
    sqlite3_close_v2(o.db);
    o = Opened{};
}

std::optional<OpenFailure> execAll(sqlite3* db, const char* sql, const char* step) {
    const int rc = sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return failureFrom(db, rc, step);
    return std::nullopt;
}

std::optional<OpenFailure> prepareStatements(Opened& o) {
    for (auto [sql, stmt] : {std::pair{kSelect, &o.select}, std::pair{kUpsert, &o.upsert}}) {
        const int rc = sqlite3_prepare_v3(o.db, sql, -1, SQLITE_PREPARE_PERSISTENT, stmt, nullptr);
        if (rc != SQLITE_OK) {
            auto failure = failureFrom(o.db, rc, "preparing statements");
            // The table is there but not in our shape: someone else's data.
            if ((rc & 0xff) == SQLITE_ERROR) failure.unreadable = true;
            return failure;
        }
    }
    return std::nullopt;
}

// Whether anything named "preferences" exists yet (names are case-blind in SQLite).
std::optional<OpenFailure> findTable(sqlite3* db, bool& exists) {
    sqlite3_stmt* stmt = nullptr;
    int rc =
        sqlite3_prepare_v2(db, "SELECT 1 FROM sqlite_schema WHERE lower(name) = 'preferences'", -1, &stmt, nullptr);
    if (rc == SQLITE_OK) rc = sqlite3_step(stmt);
    std::optional<OpenFailure> failure;
    if (rc == SQLITE_ROW || rc == SQLITE_DONE) {
        exists = rc == SQLITE_ROW;
    } else {
        failure = failureFrom(db, rc, "reading the schema");
    }
    sqlite3_finalize(stmt);
    return failure;
}

std::optional<OpenFailure> copyInto(sqlite3* from, sqlite3* to) {
    sqlite3_backup* backup = sqlite3_backup_init(to, "main", from, "main");
    if (!backup) return failureFrom(to, sqlite3_errcode(to), "copying the saved settings");
    const int rc = sqlite3_backup_step(backup, -1);
    sqlite3_backup_finish(backup);
    if (rc != SQLITE_DONE) return failureFrom(from, rc, "copying the saved settings");
    return std::nullopt;
}

// Opens and checks one database; ":memory:" gives the in-memory fallback,
// which starts as a copy of `seed` when one is given. Nothing is written to
// the file until it has been found to be a usable store, so one that is not
// can be moved aside exactly as it was.
std::optional<OpenFailure> tryOpen(const std::string& name, Opened& out, sqlite3* seed = nullptr) {
    Opened o;
    const int rc = sqlite3_open_v2(name.c_str(), &o.db, kReadWrite, nullptr);
    if (rc != SQLITE_OK) {
        auto failure = failureFrom(o.db, rc, "opening");
        closeQuietly(o);
        return failure;
    }
    sqlite3_busy_timeout(o.db, kBusyTimeoutMillis);
    // Closing must not checkpoint into a file that has not passed the checks.
    sqlite3_db_config(o.db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);

    std::optional<OpenFailure> failure;
    if (seed) failure = copyInto(seed, o.db);
    // A file the process may not write is opened read-only without a word,
    // and every save would fail later; it is a store that cannot be written.
    if (!failure && sqlite3_db_readonly(o.db, "main") == 1)
        failure = OpenFailure{"the file is read-only", false, false};
    bool tableExists = false;
    if (!failure) failure = sqlite_store::checkIntegrity(o.db);
    if (!failure) failure = findTable(o.db, tableExists);
    if (!failure && tableExists) failure = prepareStatements(o);
    // WAL with synchronous=FULL: a commit appends its pages to the -wal file and
    // fsyncs it before sqlite3_step returns, so an acknowledged write survives a
    // power cut, and a process killed mid-commit leaves only a torn tail whose
    // checksums fail, which the next open discards. A rollback journal with FULL
    // is just as safe but syncs the journal, the store and its directory on every
    // commit, and settings are written one key at a time while the game runs.
    if (!failure) failure = execAll(o.db, "PRAGMA journal_mode=WAL", "switching to WAL");
    if (!failure) failure = execAll(o.db, "PRAGMA synchronous=FULL", "setting synchronous");
    if (!failure && !tableExists) failure = execAll(o.db, kSchema, "creating the table");
    if (!failure && !tableExists) failure = prepareStatements(o);
    if (failure) {
        closeQuietly(o);
        return failure;
    }
    sqlite3_db_config(o.db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
    out = o;
    return std::nullopt;
}

// For a store that is whole but cannot be written (a read-only folder, a full
// disk): its settings copied into memory, so the player sees their coins and
// weapons and the run behaves as usual, only nothing is saved. mode=ro also
// reads the -wal but needs an -shm it can use; immutable reads the main file
// alone, which is all a cleanly closed store is.
std::optional<OpenFailure> tryOpenCopy(const fs::path& file, Opened& out) {
    std::optional<OpenFailure> failure;
    for (const char* query : {"mode=ro", "immutable=1"}) {
        sqlite3* saved = nullptr;
        const int rc = sqlite3_open_v2(sqlite_store::fileUri(file, query).c_str(), &saved,
                                       SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
        if (rc == SQLITE_OK) {
            sqlite3_busy_timeout(saved, kBusyTimeoutMillis);
            failure = sqlite_store::checkIntegrity(saved);
            if (!failure) failure = tryOpen(":memory:", out, saved);
        } else {
            failure = failureFrom(saved, rc, "opening read-only");
        }
        sqlite3_close_v2(saved);
        if (!failure) return std::nullopt;
    }
    return failure;
}

bool holdsSomething(const fs::path& file) {
    std::error_code ec;
    return fs::is_regular_file(file, ec) && fs::file_size(file, ec) > 0 && !ec;
}

// sqlite3_step, tried again while another connection keeps the store busy.
int stepUntilNotBusy(sqlite3_stmt* stmt) {
    const auto giveUpAt = std::chrono::steady_clock::now() + sqlite_store::kBusyRetryFor;
    for (;;) {
        const int rc = sqlite3_step(stmt);
        if (!sqlite_store::isBusyCode(rc) || std::chrono::steady_clock::now() >= giveUpAt) return rc;
        sqlite3_reset(stmt);  // keeps the bindings
        std::this_thread::sleep_for(sqlite_store::kBusyRetryPause);
    }
}

// The value column's integer, when it is one the game could have written.
std::optional<int32_t> int32Value(sqlite3_stmt* stmt) {
    if (sqlite3_column_type(stmt, 0) != SQLITE_INTEGER) return std::nullopt;
    const sqlite3_int64 v = sqlite3_column_int64(stmt, 0);
    // Another tool may have put a wider integer here; that is not ours to narrow.
    if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max()) return std::nullopt;
    return static_cast<int32_t>(v);
}

}  // namespace

std::unique_ptr<SqlitePreferences> SqlitePreferences::open(const fs::path& file) {
    Opened o;
    std::string problem;
    bool persistent = true;

    std::error_code ec;
    if (file.has_parent_path()) fs::create_directories(file.parent_path(), ec);

    const sqlite_store::SideFiles before(file);
    const auto openFile = [&] { return tryOpen(file.string(), o); };
    if (auto failure = sqlite_store::retryWhileBusy(openFile)) {
        if (failure->unreadable) {
            std::string why;
            if (auto aside = sqlite_store::moveAside(file, before, why)) {
                problem = "preferences store " + file.string() + " was unreadable (" + failure->reason +
                          "); moved it to " + aside->string() + " and started from defaults";
                if (auto again = sqlite_store::retryWhileBusy(openFile)) {
                    problem += ", but a new store could not be created (" + again->reason +
                               "); settings will not be saved this run";
                    persistent = false;
                }
            } else {
                problem = "preferences store " + file.string() + " is unreadable (" + failure->reason +
                          ") and could not be moved aside (" + why + "); settings will not be saved this run";
                persistent = false;
            }
        } else if (holdsSomething(file) && !tryOpenCopy(file, o)) {
            problem = "cannot write preferences store " + file.string() + " (" + failure->reason +
                      "); showing the settings saved in it, but changes cannot be saved this run";
            persistent = false;
        } else {
            problem = "cannot use preferences store " + file.string() + " (" + failure->reason +
                      "); settings will not be saved this run";
            persistent = false;
        }
    }
    if (!o.db) {
        // Leaves o empty if even memory fails; the store then answers defaults.
        (void)tryOpen(":memory:", o);
    }
    if (!problem.empty()) logError(problem);
    return std::unique_ptr<SqlitePreferences>(new SqlitePreferences(o.db, o.select, o.upsert, persistent));
}

SqlitePreferences::SqlitePreferences(sqlite3* db, sqlite3_stmt* select, sqlite3_stmt* upsert, bool persistent)
    : db_(db), select_(select), upsert_(upsert), persistent_(persistent), writer_([this] { writeLoop(); }) {}

SqlitePreferences::~SqlitePreferences() {
    {
        std::lock_guard lock(pendingMutex_);
        closing_ = true;
    }
    wake_.notify_one();
    writer_.join();  // the writer drains every queued write before it ends
    sqlite3_finalize(select_);
    sqlite3_finalize(upsert_);
    sqlite3_close_v2(db_);
}

void SqlitePreferences::flush() {
    std::unique_lock lock(pendingMutex_);
    const uint64_t target = queued_;
    committed_.wait(lock, [&] { return committedTo_ >= target; });
}

std::optional<SqlitePreferences::Value> SqlitePreferences::pendingValue(const std::string& key) {
    std::lock_guard lock(pendingMutex_);
    auto it = pending_.find(key);
    if (it == pending_.end()) return std::nullopt;
    return it->second.value;
}

void SqlitePreferences::queue(const std::string& key, Value value) {
    {
        std::lock_guard lock(pendingMutex_);
        // A newer value of a key not yet committed replaces the older one: only
        // the last is ever read back, so only the last need reach the disk.
        pending_[key] = Pending{std::move(value), ++queued_};
    }
    wake_.notify_one();
}

void SqlitePreferences::writeLoop() {
    for (;;) {
        std::vector<std::pair<std::string, Pending>> batch;
        {
            std::unique_lock lock(pendingMutex_);
            wake_.wait(lock, [&] { return closing_ || !pending_.empty(); });
            if (pending_.empty()) return;
            batch.assign(pending_.begin(), pending_.end());
        }
        // In the order they were made, as the synchronous store wrote them.
        std::sort(batch.begin(), batch.end(),
                  [](const auto& a, const auto& b) { return a.second.sequence < b.second.sequence; });
        for (const auto& [key, write] : batch) {
            {
                std::lock_guard db(dbMutex_);
                if (const auto* v = std::get_if<int32_t>(&write.value)) {
                    store(key, [v](sqlite3_stmt* stmt) { return sqlite3_bind_int64(stmt, 2, *v); });
                } else {
                    const std::string& text = std::get<std::string>(write.value);
                    store(key, [&text](sqlite3_stmt* stmt) {
                        return sqlite3_bind_text64(stmt, 2, text.data(), text.size(), SQLITE_STATIC, SQLITE_UTF8);
                    });
                }
            }
            std::lock_guard lock(pendingMutex_);
            // Readers now find it in the store, unless it was set again meanwhile.
            auto it = pending_.find(key);
            if (it != pending_.end() && it->second.sequence == write.sequence) pending_.erase(it);
        }
        {
            std::lock_guard lock(pendingMutex_);
            committedTo_ = batch.back().second.sequence;
        }
        committed_.notify_all();
    }
}

template <typename OnRow>
void SqlitePreferences::lookup(const std::string& key, OnRow onRow) {
    std::lock_guard db(dbMutex_);
    if (!select_) return;
    sqlite3_bind_text64(select_, 1, key.data(), key.size(), SQLITE_STATIC, SQLITE_UTF8);
    const int rc = sqlite3_step(select_);
    if (rc == SQLITE_ROW) {
        onRow(select_);
    } else if (rc != SQLITE_DONE) {
        logError("could not read preference \"" + key + "\": " + sqlite3_errmsg(db_));
    }
    sqlite3_reset(select_);
    // The bound key points into the caller's string; drop it before that goes away.
    sqlite3_clear_bindings(select_);
}

template <typename BindValue>
void SqlitePreferences::store(const std::string& key, BindValue bindValue) {
    if (!upsert_) {
        writeErrors_.report("could not save preference \"" + key + "\": no store is open");
        return;
    }
    sqlite3_bind_text64(upsert_, 1, key.data(), key.size(), SQLITE_STATIC, SQLITE_UTF8);
    int rc = bindValue(upsert_);
    if (rc == SQLITE_OK) rc = stepUntilNotBusy(upsert_);
    if (rc != SQLITE_DONE) {
        // The value itself is not logged: settings may hold things a player
        // would not want in a log file.
        writeErrors_.report("could not save preference \"" + key + "\": " + sqlite3_errmsg(db_));
    }
    sqlite3_reset(upsert_);
    sqlite3_clear_bindings(upsert_);
}

int32_t SqlitePreferences::getInt(const std::string& key, int32_t def) {
    if (auto v = pendingValue(key)) return std::holds_alternative<int32_t>(*v) ? std::get<int32_t>(*v) : def;
    int32_t out = def;
    lookup(key, [&](sqlite3_stmt* stmt) {
        if (auto v = int32Value(stmt)) out = *v;
    });
    return out;
}

void SqlitePreferences::setInt(const std::string& key, int32_t v) { queue(key, v); }

std::string SqlitePreferences::getString(const std::string& key, const std::string& def) {
    if (auto v = pendingValue(key)) return std::holds_alternative<std::string>(*v) ? std::get<std::string>(*v) : def;
    std::string out = def;
    lookup(key, [&](sqlite3_stmt* stmt) {
        if (sqlite3_column_type(stmt, 0) != SQLITE_TEXT) return;
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
        const int bytes = sqlite3_column_bytes(stmt, 0);
        out.assign(text ? text : "", text ? static_cast<size_t>(bytes) : 0);
    });
    return out;
}

void SqlitePreferences::setString(const std::string& key, const std::string& v) { queue(key, v); }

bool SqlitePreferences::hasKey(const std::string& key) {
    if (pendingValue(key)) return true;
    bool found = false;
    lookup(key, [&](sqlite3_stmt*) { found = true; });
    return found;
}

PreferenceType SqlitePreferences::storedType(const std::string& key) {
    if (auto v = pendingValue(key))
        return std::holds_alternative<int32_t>(*v) ? PreferenceType::Int : PreferenceType::String;
    PreferenceType type = PreferenceType::None;
    // The STRICT ANY column keeps the type each value was bound with, so the
    // column's type is the one setInt or setString gave it.
    lookup(key, [&](sqlite3_stmt* stmt) {
        if (int32Value(stmt))
            type = PreferenceType::Int;
        else if (sqlite3_column_type(stmt, 0) == SQLITE_TEXT)
            type = PreferenceType::String;
        else
            type = PreferenceType::Other;
    });
    return type;
}

}  // namespace platform
