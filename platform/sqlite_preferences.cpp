#include "platform/sqlite_preferences.hpp"

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <limits>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>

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
// Every value, read once when the store opens; it also checks the table has our columns.
constexpr const char* kSelect = "SELECT key, value FROM preferences";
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

// Runs sql, tried again while another connection keeps the store busy.
int execUntilNotBusy(sqlite3* db, const char* sql) {
    const auto giveUpAt = std::chrono::steady_clock::now() + sqlite_store::kBusyRetryFor;
    for (;;) {
        const int rc = sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
        if (!sqlite_store::isBusyCode(rc) || std::chrono::steady_clock::now() >= giveUpAt) return rc;
        std::this_thread::sleep_for(sqlite_store::kBusyRetryPause);
    }
}

// The value column's integer, when it is one the game could have written.
std::optional<int32_t> int32Value(sqlite3_stmt* stmt, int column) {
    if (sqlite3_column_type(stmt, column) != SQLITE_INTEGER) return std::nullopt;
    const sqlite3_int64 v = sqlite3_column_int64(stmt, column);
    // Another tool may have put a wider integer here; that is not ours to narrow.
    if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max()) return std::nullopt;
    return static_cast<int32_t>(v);
}

std::string columnBytes(sqlite3_stmt* stmt, int column) {
    const auto* bytes = static_cast<const char*>(sqlite3_column_blob(stmt, column));
    const int n = sqlite3_column_bytes(stmt, column);
    return bytes ? std::string(bytes, static_cast<size_t>(n)) : std::string();
}

// Opens the store at file as SqlitePreferences::open describes it; the error
// line to log, if any, goes to problem.
void openStore(const fs::path& file, Opened& o, bool& persistent, std::string& problem) {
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
}

}  // namespace

// The writer's connection; opened on the caller's thread, or on the writer's
// when the store is new, and used and closed on the writer's only.
struct SqlitePreferences::Connection {
    Opened o;
    bool persistent = true;
    bool deferred = false;  // the file did not exist: the writer creates it

    Connection() = default;
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    ~Connection() { closeQuietly(o); }
};

std::unique_ptr<SqlitePreferences> SqlitePreferences::open(const fs::path& file) {
    auto connection = std::make_unique<Connection>();
    Values values;

    if (auto what = sqlite_store::notAFile(file)) {
        // Nothing of ours can be in it, and a store cannot be made while it
        // holds the name: every run would start from defaults again.
        std::string why;
        if (auto aside = sqlite_store::moveAside(file, sqlite_store::SideFiles(file), why)) {
            logError("preferences store " + file.string() + " was " + *what + ", not a store; moved it to " +
                     aside->string() + " and started from defaults");
        } else {
            logError("preferences store " + file.string() + " is " + *what + ", not a store, and cannot be moved (" +
                     why + "); move or delete it to keep settings; settings will not be saved this run");
            connection->persistent = false;
        }
    }
    std::error_code ec;
    if (connection->persistent && !fs::exists(fs::symlink_status(file, ec))) {
        // Nothing to read: the writer makes the store for the first commit,
        // so the start does not wait for it, and a run that changes nothing
        // leaves no file.
        connection->deferred = true;
    } else if (connection->persistent) {
        std::string problem;
        openStore(file, connection->o, connection->persistent, problem);
        if (!problem.empty()) logError(problem);
        if (connection->o.select) {
            sqlite3_stmt* select = connection->o.select;
            int rc;
            while ((rc = sqlite3_step(select)) == SQLITE_ROW) {
                Value v = Foreign{};
                if (auto i = int32Value(select, 1)) v = *i;
                else if (sqlite3_column_type(select, 1) == SQLITE_TEXT) v = columnBytes(select, 1);
                values.insert_or_assign(columnBytes(select, 0), std::move(v));
            }
            if (rc != SQLITE_DONE)
                logError("could not read every preference from " + file.string() + ": " +
                         sqlite3_errmsg(connection->o.db));
            sqlite3_finalize(select);
            connection->o.select = nullptr;
        }
    }
    if (!connection->persistent) closeQuietly(connection->o);
    return std::unique_ptr<SqlitePreferences>(new SqlitePreferences(file, std::move(values), std::move(connection)));
}

SqlitePreferences::SqlitePreferences(fs::path file, Values values, std::unique_ptr<Connection> connection)
    : file_(std::move(file)),
      values_(std::move(values)),
      connection_(std::move(connection)),
      opened_(!connection_->deferred),
      persistent_(connection_->persistent),
      writer_([this] { writeLoop(); }) {}

SqlitePreferences::~SqlitePreferences() {
    {
        std::lock_guard lock(mutex_);
        closing_ = true;
    }
    wake_.notify_one();
    writer_.join();  // the writer tries every queued write once more before it ends
}

void SqlitePreferences::flush() {
    {
        std::lock_guard lock(mutex_);
        if (pending_.empty()) return;
        flushAsked_ = true;
    }
    wake_.notify_one();
}

void SqlitePreferences::flushAndWait() {
    std::unique_lock lock(mutex_);
    const uint64_t target = queued_;
    if (triedTo_ >= target) return;
    flushAsked_ = true;
    wake_.notify_one();
    tried_.wait(lock, [&] { return triedTo_ >= target; });
}

bool SqlitePreferences::persistent() {
    std::unique_lock lock(mutex_);
    if (!opened_) {
        openAsked_ = true;
        wake_.notify_one();
    }
    tried_.wait(lock, [&] { return opened_; });
    return persistent_;
}

void SqlitePreferences::queue(const std::string& key, Value value) {
    bool first = false;
    {
        std::lock_guard lock(mutex_);
        first = pending_.empty();
        if (first) commitAt_ = std::chrono::steady_clock::now() + kCommitDelay;
        // A newer value of a key not yet committed replaces the older one: only
        // the last is ever read back, so only the last need reach the disk.
        pending_.insert_or_assign(key, std::move(value));
        ++queued_;
    }
    // A writer with writes already waiting wakes at their time anyway.
    if (first) wake_.notify_one();
}

void SqlitePreferences::openDeferred(std::unique_lock<std::mutex>& lock) {
    if (opened_) return;
    lock.unlock();
    std::string problem;
    bool persistent = true;
    openStore(file_, connection_->o, persistent, problem);
    if (!problem.empty()) logError(problem);
    lock.lock();
    connection_->persistent = persistent_ = persistent;
    opened_ = true;
    tried_.notify_all();
}

void SqlitePreferences::writeLoop() {
    std::unique_lock lock(mutex_);
    for (;;) {
        if (openAsked_) openDeferred(lock);
        if (pending_.empty()) {
            if (closing_) break;
            wake_.wait(lock);
            continue;
        }
        if (!closing_ && !flushAsked_ && std::chrono::steady_clock::now() < commitAt_) {
            wake_.wait_until(lock, commitAt_);
            continue;
        }
        // The store that did not exist is made for its first commit.
        openDeferred(lock);
        Batch batch;
        batch.swap(pending_);
        // A try the game asked for says nothing new about the disk: only the
        // writer's own tries lengthen the pause between them.
        const bool asked = flushAsked_;
        flushAsked_ = false;
        const uint64_t upTo = queued_;
        lock.unlock();
        const std::optional<std::string> failure = commit(batch);
        noteCommit(batch, failure);
        lock.lock();
        if (failure && closing_) {
            // The last try: nothing will be left to try them again.
            for (const auto& [key, value] : batch) pending_.try_emplace(key, value);
            const size_t lost = pending_.size();
            pending_.clear();
            lock.unlock();
            logError("could not save " + std::to_string(lost) + " changed preferences to " + file_.string() +
                     " before closing (" + *failure + "); they are lost");
            lock.lock();
        } else if (failure) {
            // Kept for the next try, unless set again meanwhile: the newer value wins.
            for (auto& [key, value] : batch) pending_.try_emplace(key, std::move(value));
            commitAt_ = std::chrono::steady_clock::now() + retryWait_;
            if (!asked) retryWait_ = std::min(retryWait_ * 2, kMostRetry);
        } else {
            retryWait_ = kFirstRetry;
        }
        triedTo_ = upTo;
        tried_.notify_all();
    }
    lock.unlock();
    // Closed here, where it was used: a last checkpoint is the writer's work too.
    connection_.reset();
}

std::optional<std::string> SqlitePreferences::commit(const Batch& batch) {
    if (!connection_->persistent) return std::nullopt;  // memory only: nothing to commit
    sqlite3* db = connection_->o.db;
    sqlite3_stmt* upsert = connection_->o.upsert;
    if (!db || !upsert) return std::string("no store is open");
    if (execUntilNotBusy(db, "BEGIN IMMEDIATE") != SQLITE_OK) return std::string(sqlite3_errmsg(db));
    std::optional<std::string> failure;
    for (const auto& [key, value] : batch) {
        int rc = sqlite3_bind_text64(upsert, 1, key.data(), key.size(), SQLITE_STATIC, SQLITE_UTF8);
        if (const auto* i = std::get_if<int32_t>(&value)) {
            if (rc == SQLITE_OK) rc = sqlite3_bind_int64(upsert, 2, *i);
        } else if (const auto* text = std::get_if<std::string>(&value)) {
            if (rc == SQLITE_OK) rc = sqlite3_bind_text64(upsert, 2, text->data(), text->size(), SQLITE_STATIC, SQLITE_UTF8);
        } else {
            continue;  // a foreign value is only ever read, never written back
        }
        if (rc == SQLITE_OK) rc = sqlite3_step(upsert);
        // The value itself is never in the message: settings may hold things a
        // player would not want in a log file.
        if (rc != SQLITE_DONE) failure = sqlite3_errmsg(db);
        sqlite3_reset(upsert);
        // The bound texts point into the batch; drop them before it goes.
        sqlite3_clear_bindings(upsert);
        if (failure) break;
    }
    if (!failure && sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) failure = sqlite3_errmsg(db);
    // A failed COMMIT (a full disk) leaves the transaction open.
    if (failure && !sqlite3_get_autocommit(db)) sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    return failure;
}

void SqlitePreferences::noteCommit(const Batch& batch, const std::optional<std::string>& failure) {
    if (!failure) {
        if (failing_) logError("preferences are saved to " + file_.string() + " again");
        failing_ = false;
        return;
    }
    failing_ = true;
    std::string keys = "\"" + batch.begin()->first.substr(0, 64) + "\"";
    if (batch.size() > 1) keys += " and " + std::to_string(batch.size() - 1) + " more";
    writeErrors_.report("could not save preference " + keys + " to " + file_.string() + " (" + *failure +
                        "); the changes are kept and saved again once the store can take them");
}

int32_t SqlitePreferences::getInt(const std::string& key, int32_t def) {
    const auto it = values_.find(key);
    if (it == values_.end()) return def;
    const auto* v = std::get_if<int32_t>(&it->second);
    return v ? *v : def;
}

void SqlitePreferences::setInt(const std::string& key, int32_t v) {
    values_.insert_or_assign(key, v);
    queue(key, v);
}

std::string SqlitePreferences::getString(const std::string& key, const std::string& def) {
    const auto it = values_.find(key);
    if (it == values_.end()) return def;
    const auto* v = std::get_if<std::string>(&it->second);
    return v ? *v : def;
}

void SqlitePreferences::setString(const std::string& key, const std::string& v) {
    values_.insert_or_assign(key, v);
    queue(key, v);
}

bool SqlitePreferences::hasKey(const std::string& key) { return values_.find(key) != values_.end(); }

PreferenceType SqlitePreferences::storedType(const std::string& key) {
    const auto it = values_.find(key);
    if (it == values_.end()) return PreferenceType::None;
    // The STRICT ANY column keeps the type each value was bound with, so what
    // was read back is the type setInt or setString gave it.
    if (std::holds_alternative<int32_t>(it->second)) return PreferenceType::Int;
    if (std::holds_alternative<std::string>(it->second)) return PreferenceType::String;
    return PreferenceType::Other;
}

}  // namespace platform
