#include "platform/sqlite_preferences.hpp"

#include <sqlite3.h>

#include <chrono>
#include <limits>
#include <optional>
#include <system_error>
#include <utility>

#include "platform/error_log.hpp"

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
// the other one's transaction before giving up on a write.
constexpr int kBusyTimeoutMillis = 2000;

// Files SQLite keeps beside the store; they belong to it when it moves.
constexpr const char* kSiblingSuffixes[] = {"-wal", "-shm", "-journal"};

struct Opened {
    sqlite3* db = nullptr;
    sqlite3_stmt* select = nullptr;
    sqlite3_stmt* upsert = nullptr;
};

struct OpenFailure {
    std::string reason;
    // True when the file is there but is not a store we can read; false for
    // problems with the place it lives in (permissions, I/O, a lock held).
    bool unreadable = false;
};

bool isUnreadableCode(int rc) {
    const int primary = rc & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

void closeQuietly(Opened& o) {
    sqlite3_finalize(o.select);
    sqlite3_finalize(o.upsert);
    sqlite3_close_v2(o.db);
    o = Opened{};
}

OpenFailure failureFrom(sqlite3* db, int rc, const char* step) {
    return OpenFailure{std::string(step) + ": " + (db ? sqlite3_errmsg(db) : sqlite3_errstr(rc)), isUnreadableCode(rc)};
}

std::optional<OpenFailure> execAll(sqlite3* db, const char* sql, const char* step) {
    const int rc = sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return failureFrom(db, rc, step);
    return std::nullopt;
}

std::optional<OpenFailure> checkIntegrity(sqlite3* db) {
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &stmt, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_finalize(stmt);
        return failureFrom(db, rc, "reading the store");
    }
    rc = sqlite3_step(stmt);
    std::optional<OpenFailure> failure;
    if (rc == SQLITE_ROW) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
        const std::string verdict = text ? text : "";
        // The full report can run to pages; its start is enough to say what broke.
        if (verdict != "ok") failure = OpenFailure{"integrity check: " + verdict.substr(0, 200), true};
    } else {
        failure = failureFrom(db, rc, "integrity check");
    }
    sqlite3_finalize(stmt);
    return failure;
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

// Opens and checks one database; ":memory:" gives the in-memory fallback.
// Nothing is written to the file until it has been found to be a usable
// store, so one that is not can be moved aside exactly as it was.
std::optional<OpenFailure> tryOpen(const std::string& name, Opened& out) {
    Opened o;
    const int rc = sqlite3_open_v2(name.c_str(), &o.db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
        auto failure = failureFrom(o.db, rc, "opening");
        closeQuietly(o);
        return failure;
    }
    sqlite3_busy_timeout(o.db, kBusyTimeoutMillis);
    // Closing must not checkpoint into a file that has not passed the checks.
    sqlite3_db_config(o.db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);

    bool tableExists = false;
    auto failure = checkIntegrity(o.db);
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

fs::path withSuffix(const fs::path& p, const std::string& suffix) {
    fs::path r = p;
    r += suffix;
    return r;
}

bool anyExists(const fs::path& base) {
    std::error_code ec;
    if (fs::exists(fs::symlink_status(base, ec))) return true;
    for (const char* s : kSiblingSuffixes) {
        if (fs::exists(fs::symlink_status(withSuffix(base, s), ec))) return true;
    }
    return false;
}

// Renames the store and its side files to "<file>.corrupt-<unix-millis>...".
// Returns the new name of the store, or nothing with why set.
std::optional<fs::path> moveAside(const fs::path& file, std::string& why) {
    auto millis =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    fs::path aside;
    // Never overwrite an earlier moved-aside store, even one from the same millisecond.
    do {
        aside = withSuffix(file, ".corrupt-" + std::to_string(millis++));
    } while (anyExists(aside));

    std::error_code ec;
    fs::rename(file, aside, ec);
    if (ec) {
        why = ec.message();
        return std::nullopt;
    }
    for (const char* s : kSiblingSuffixes) {
        const fs::path from = withSuffix(file, s);
        if (!fs::exists(fs::symlink_status(from, ec))) continue;
        fs::rename(from, withSuffix(aside, s), ec);
        if (ec) {
            // A stale -wal left beside a fresh store would be replayed into it.
            why = "moved the store to " + aside.string() + " but not its " + s + " file: " + ec.message();
            return std::nullopt;
        }
    }
    return aside;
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

    if (auto failure = tryOpen(file.string(), o)) {
        if (failure->unreadable) {
            std::string why;
            if (auto aside = moveAside(file, why)) {
                problem = "preferences store " + file.string() + " was unreadable (" + failure->reason +
                          "); moved it to " + aside->string() + " and started from defaults";
                if (auto again = tryOpen(file.string(), o)) {
                    problem += ", but a new store could not be created (" + again->reason +
                               "); settings will not be saved this run";
                    persistent = false;
                }
            } else {
                problem = "preferences store " + file.string() + " is unreadable (" + failure->reason +
                          ") and could not be moved aside (" + why + "); settings will not be saved this run";
                persistent = false;
            }
        } else {
            problem = "cannot use preferences store " + file.string() + " (" + failure->reason +
                      "); settings will not be saved this run";
            persistent = false;
        }
    }
    if (!persistent) {
        // Leaves o empty if even memory fails; the store then answers defaults.
        tryOpen(":memory:", o);
    }
    if (!problem.empty()) logError(problem);
    return std::unique_ptr<SqlitePreferences>(new SqlitePreferences(o.db, o.select, o.upsert, persistent));
}

SqlitePreferences::SqlitePreferences(sqlite3* db, sqlite3_stmt* select, sqlite3_stmt* upsert, bool persistent)
    : db_(db), select_(select), upsert_(upsert), persistent_(persistent) {}

SqlitePreferences::~SqlitePreferences() {
    sqlite3_finalize(select_);
    sqlite3_finalize(upsert_);
    sqlite3_close_v2(db_);
}

template <typename OnRow>
void SqlitePreferences::lookup(const std::string& key, OnRow onRow) {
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
        logError("could not save preference \"" + key + "\": no store is open");
        return;
    }
    sqlite3_bind_text64(upsert_, 1, key.data(), key.size(), SQLITE_STATIC, SQLITE_UTF8);
    int rc = bindValue(upsert_);
    if (rc == SQLITE_OK) rc = sqlite3_step(upsert_);
    if (rc != SQLITE_DONE) {
        // The value itself is not logged: settings may hold things a player
        // would not want in a log file.
        logError("could not save preference \"" + key + "\": " + sqlite3_errmsg(db_));
    }
    sqlite3_reset(upsert_);
    sqlite3_clear_bindings(upsert_);
}

int32_t SqlitePreferences::getInt(const std::string& key, int32_t def) {
    int32_t out = def;
    lookup(key, [&](sqlite3_stmt* stmt) {
        if (auto v = int32Value(stmt)) out = *v;
    });
    return out;
}

void SqlitePreferences::setInt(const std::string& key, int32_t v) {
    store(key, [v](sqlite3_stmt* stmt) { return sqlite3_bind_int64(stmt, 2, v); });
}

std::string SqlitePreferences::getString(const std::string& key, const std::string& def) {
    std::string out = def;
    lookup(key, [&](sqlite3_stmt* stmt) {
        if (sqlite3_column_type(stmt, 0) != SQLITE_TEXT) return;
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
        const int bytes = sqlite3_column_bytes(stmt, 0);
        out.assign(text ? text : "", text ? static_cast<size_t>(bytes) : 0);
    });
    return out;
}

void SqlitePreferences::setString(const std::string& key, const std::string& v) {
    store(key, [&v](sqlite3_stmt* stmt) {
        return sqlite3_bind_text64(stmt, 2, v.data(), v.size(), SQLITE_STATIC, SQLITE_UTF8);
    });
}

bool SqlitePreferences::hasKey(const std::string& key) {
    bool found = false;
    lookup(key, [&](sqlite3_stmt*) { found = true; });
    return found;
}

PreferenceType SqlitePreferences::storedType(const std::string& key) {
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
