/*
 * Keeps players' documents, registrations and rankings in one SQLite file behind the Store
 * interface. Opening creates the file, migrates its schema on the connection that will later
 * write, then adds a pool of reading connections and one for checkpoints. Reads borrow a pooled
 * connection; writes are handed as functions to a writer thread, which runs the waiting ones in
 * one transaction and wakes their callers after the commit. A change to a document also adjusts
 * the bucket counts in rank_counts within the same savepoint, so a player's rank can be summed
 * from a few ranges instead of counted row by row. Connections must be migrated before they serve,
 * and the threads start last, when nothing else can fail. A separate function copies a store to
 * another file.
 */
#include "server/sqlite_store.hpp"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "server/connection_pool.hpp"
#include "server/rank_counts.hpp"
#include "server/rate_limiter.hpp"
#include "server/validation.hpp"

namespace server {
namespace {

// The rows a ranking holds: visible complete documents.
#define GRISK_COMPLETE "hidden = 0 AND nick IS NOT NULL AND country IS NOT NULL AND score IS NOT NULL AND max_wave IS NOT NULL"

// Each step of the schema, in order; PRAGMA user_version counts the steps
// taken, so a new step is appended and never edited once shipped.
// seq is the registration order, which breaks ties in the rankings; the
// partial indexes hold exactly the rows a ranking may return.
constexpr const char* kMigrations[] = {
    "CREATE TABLE users("
    "seq INTEGER PRIMARY KEY, "
    "id TEXT NOT NULL UNIQUE, "
    "public_id TEXT NOT NULL UNIQUE, "
    "token_hash TEXT NOT NULL UNIQUE, "
    "nick TEXT, country TEXT, score INTEGER, max_wave INTEGER, "
    "hidden INTEGER NOT NULL DEFAULT 0) STRICT;"
    "CREATE INDEX users_by_score ON users(score DESC, seq) WHERE hidden = 0 AND score IS NOT NULL;"
    "CREATE INDEX users_by_wave ON users(max_wave DESC, seq) WHERE hidden = 0 AND max_wave IS NOT NULL;",
    // Times in milliseconds since the Unix epoch. Documents from before
    // count as registered and updated long ago; empty ones are forgotten.
    "ALTER TABLE users ADD COLUMN registered_at INTEGER NOT NULL DEFAULT 0;"
    "ALTER TABLE users ADD COLUMN last_update_at INTEGER;"
    "UPDATE users SET last_update_at = 0 "
    "WHERE nick IS NOT NULL OR country IS NOT NULL OR score IS NOT NULL OR max_wave IS NOT NULL;"
    "DROP INDEX users_by_score;"
    "DROP INDEX users_by_wave;"
    "CREATE INDEX users_by_score ON users(score DESC, seq) WHERE hidden = 0 AND nick IS NOT NULL AND "
    "country IS NOT NULL AND score IS NOT NULL AND max_wave IS NOT NULL;"
    "CREATE INDEX users_by_wave ON users(max_wave DESC, seq) WHERE hidden = 0 AND nick IS NOT NULL AND "
    "country IS NOT NULL AND score IS NOT NULL AND max_wave IS NOT NULL;"
    "CREATE INDEX users_unused ON users(registered_at) WHERE last_update_at IS NULL;"
    "CREATE TABLE registrations(address_key TEXT NOT NULL, day INTEGER NOT NULL, count INTEGER NOT NULL, "
    "PRIMARY KEY(address_key, day)) STRICT;",
    // How many ranked documents each bucket of a ranking holds (see
    // rank_counts.hpp), made from the documents already there.
    "CREATE TABLE rank_counts(field INTEGER NOT NULL, level INTEGER NOT NULL, bucket INTEGER NOT NULL, "
    "n INTEGER NOT NULL, PRIMARY KEY(field, level, bucket)) STRICT, WITHOUT ROWID;"
    "INSERT INTO rank_counts SELECT f, l, b, count(*) FROM (SELECT 0 AS f, 0 AS l, score >> 16 AS b FROM users "
    "WHERE " GRISK_COMPLETE " UNION ALL SELECT 0, 1, score >> 8 FROM users WHERE " GRISK_COMPLETE
    " UNION ALL SELECT 0, 2, score FROM users WHERE " GRISK_COMPLETE
    " UNION ALL SELECT 0, 3, (score << 32) | (seq / 1024) FROM users WHERE " GRISK_COMPLETE
    " UNION ALL SELECT 1, 0, max_wave >> 16 FROM users WHERE " GRISK_COMPLETE
    " UNION ALL SELECT 1, 1, max_wave >> 8 FROM users WHERE " GRISK_COMPLETE
    " UNION ALL SELECT 1, 2, max_wave FROM users WHERE " GRISK_COMPLETE
    " UNION ALL SELECT 1, 3, (max_wave << 32) | (seq / 1024) FROM users WHERE " GRISK_COMPLETE ") GROUP BY f, l, b;",
};
// With three steps this is 3. A new file has user_version 0 and takes all three; a file at 2 takes
// just the last.
constexpr int kSchemaVersion = static_cast<int>(std::size(kMigrations));

// A null last_update_at marks a user who registered but has not sent a document. The first update
// fills it, which takes the row out of this statement's reach for good.
constexpr const char* kForgetUnused = "DELETE FROM users WHERE last_update_at IS NULL AND registered_at < ?1";
constexpr const char* kForgetOldDays = "DELETE FROM registrations WHERE day < ?1";
constexpr const char* kIsRegistered = "SELECT 1 FROM users WHERE id = ?1";
// Finds no row for an address's first registration of the day; the caller reads that as zero.
constexpr const char* kRegistrationsToday = "SELECT count FROM registrations WHERE address_key = ?1 AND day = ?2";
constexpr const char* kCountRegistration =
    "INSERT INTO registrations(address_key, day, count) VALUES(?1, ?2, 1) "
    "ON CONFLICT(address_key, day) DO UPDATE SET count = count + 1";
// A clash on any unique column inserts nothing and still ends without an error, so the caller has
// to look at the number of changed rows.
constexpr const char* kRegister =
    "INSERT INTO users(id, public_id, token_hash, registered_at) VALUES(?1, ?2, ?3, ?4) ON CONFLICT DO NOTHING";
constexpr const char* kOwnerOfToken = "SELECT id FROM users WHERE token_hash = ?1";
constexpr const char* kSelectDocument =
    "SELECT nick, country, score, max_wave, registered_at, last_update_at, hidden, seq FROM users WHERE id = ?1";
// The id given may be the device's own or the public one. Its condition must stay the same as that
// of kHide, or the counts would be adjusted for other rows than those hidden.
constexpr const char* kSelectToHide =
    "SELECT nick, country, score, max_wave, hidden, seq FROM users WHERE id = ?1 OR public_id = ?1";
constexpr const char* kSelectForRank = "SELECT nick, country, score, max_wave, hidden, seq FROM users WHERE id = ?1";
// Adds a signed change to a bucket: a bucket at 3 given -1 becomes 2, and one with no row yet
// starts at the change itself. The row stays when its count falls to zero.
constexpr const char* kCountChange =
    "INSERT INTO rank_counts(field, level, bucket, n) VALUES(?1, ?2, ?3, ?4) "
    "ON CONFLICT DO UPDATE SET n = n + excluded.n";
// Sums the half-open range from ?3 up to but not including ?4. A sum over no rows is null in SQL,
// so coalesce turns an empty range into 0. By the migration's formulas, a score of 70000 with seq
// 2500 sits in bucket 1 at level 0 (70000 >> 16), 273 at level 1 (70000 >> 8), 70000 at level 2
// and (70000 << 32) | 2 at level 3.
constexpr const char* kBucketSum =
    "SELECT coalesce(sum(n), 0) FROM rank_counts WHERE field = ?1 AND level = ?2 AND bucket >= ?3 AND bucket < ?4";
// Counts players with the same score in a range of registration order. Repeating the partial
// index's full condition is what allows SQLite to use users_by_score here.
constexpr const char* kScoreTail =
    "SELECT count(*) FROM users WHERE " GRISK_COMPLETE " AND score = ?1 AND seq >= ?2 AND seq < ?3";
constexpr const char* kWaveTail =
    "SELECT count(*) FROM users WHERE " GRISK_COMPLETE " AND max_wave = ?1 AND seq >= ?2 AND seq < ?3";
// Writes the four document columns together, nulls included, so the caller must pass the merged
// document and not just the patched fields.
constexpr const char* kUpdateDocument =
    "UPDATE users SET nick = ?2, country = ?3, score = ?4, max_wave = ?5, last_update_at = ?6 WHERE id = ?1";
// Equal scores go in registration order: of two players with 500, the one with the lower seq comes
// first. The rank counting relies on the same order.
constexpr const char* kRankByScore = "SELECT public_id, nick, country, score, max_wave FROM users WHERE " GRISK_COMPLETE
                                     " ORDER BY score DESC, seq LIMIT ?1";
constexpr const char* kRankByWave = "SELECT public_id, nick, country, score, max_wave FROM users WHERE " GRISK_COMPLETE
                                    " ORDER BY max_wave DESC, seq LIMIT ?1";
constexpr const char* kHide = "UPDATE users SET hidden = 1 WHERE id = ?1 OR public_id = ?1";
#undef GRISK_COMPLETE

constexpr int64_t kMillisPerDay = 24 * 60 * 60 * 1000;

// Another process may write the file (`grisk-server hide` beside a running
// server); a write waits this long for its transaction before it fails.
constexpr int kBusyTimeoutMillis = 5000;

// Owns a database handle and the statements prepared on it. Nothing here locks, and connect opens
// the handle without SQLite's own mutex, so one thread at a time may use it.
class Connection {
public:
    explicit Connection(sqlite3* db) : db_(db) {}
    ~Connection() {
        // Statements go before the handle, since SQLite keeps a closed database alive while
        // statements remain. Null statements, left by a failed prepare, are accepted here.
        for (auto& [sql, stmt] : statements_) sqlite3_finalize(stmt);
        sqlite3_close_v2(db_);
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    sqlite3* db() { return db_; }

    // The statement for one of the SQL constants above, prepared once.
    sqlite3_stmt* statement(const char* sql) {
        // The map compares pointers, not text, so the argument must be a constant that outlives
        // the connection. A temporary string could reuse an address and fetch the wrong statement.
        auto& stmt = statements_[sql];
        // A failed prepare leaves the entry null, so the caller gets null and the next call tries
        // again.
        if (!stmt) sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr);
        if (stmt) {
            // Ends whatever run the last user left and drops its values, so an unbound parameter
            // is null and not a leftover. It also means that one SQL constant can't be stepped in
            // two places at once on the same connection.
            sqlite3_reset(stmt);
            sqlite3_clear_bindings(stmt);
        }
        return stmt;
    }

    // The message is that of the connection's latest failed call, so this must be called before a
    // rollback or any other call replaces it.
    StoreError error(const char* step) { return StoreError{std::string(step) + ": " + sqlite3_errmsg(db_)}; }

    // Runs several statements separated by semicolons, as the migrations need, and stops at the
    // first that fails.
    bool exec(const char* sql) { return sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }

private:
    sqlite3* db_;
    std::map<const char*, sqlite3_stmt*> statements_;
};

void bindText(sqlite3_stmt* s, int at, const std::optional<std::string>& v) {
    if (v) {
        // SQLite must take its own copy: a caller passing a plain std::string makes a temporary
        // optional that is gone when this function returns. Parameters count from 1, columns from
        // 0.
        sqlite3_bind_text(s, at, v->data(), static_cast<int>(v->size()), SQLITE_TRANSIENT);
    } else {
        sqlite3_bind_null(s, at);
    }
}

void bindInt(sqlite3_stmt* s, int at, const std::optional<int32_t>& v) {
    if (v) {
        sqlite3_bind_int64(s, at, *v);
    } else {
        sqlite3_bind_null(s, at);
    }
}

std::optional<std::string> columnText(sqlite3_stmt* s, int at) {
    if (sqlite3_column_type(s, at) == SQLITE_NULL) return std::nullopt;
    // The pointer is good until the statement is stepped or reset, so the text is copied out at
    // once. The length is asked for after the text, because it is the length of the form last
    // converted to.
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, at));
    return std::string(text, static_cast<size_t>(sqlite3_column_bytes(s, at)));
}

std::optional<int32_t> columnInt(sqlite3_stmt* s, int at) {
    if (sqlite3_column_type(s, at) == SQLITE_NULL) return std::nullopt;
    return static_cast<int32_t>(sqlite3_column_int64(s, at));
}

// Reads four neighbouring columns in the order nick, country, score, max_wave. Selects that put
// something before them, such as a ranking's public_id, pass a larger first.
Document documentFrom(sqlite3_stmt* s, int first) {
    return Document{columnText(s, first), columnText(s, first + 1), columnInt(s, first + 2), columnInt(s, first + 3)};
}

// Brings the file to kSchemaVersion in one transaction: either every step still due is taken or
// the file stays as it was.
std::optional<StoreError> migrate(Connection& c) {
    // The write lock is taken before the version is read. Otherwise two processes starting
    // together could both read the old version and run the same step twice.
    if (!c.exec("BEGIN IMMEDIATE")) return c.error("starting the migration");
    int version = 0;
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(c.db(), "PRAGMA user_version", -1, &s, nullptr) == SQLITE_OK && sqlite3_step(s) == SQLITE_ROW) {
        version = sqlite3_column_int(s, 0);
    }
    sqlite3_finalize(s);
    // A file from a newer server is refused untouched, as this code can't know what its tables
    // mean.
    if (version > kSchemaVersion) {
        c.exec("ROLLBACK");
        return StoreError{"the store's schema version " + std::to_string(version) + " is newer than this server's " +
                          std::to_string(kSchemaVersion)};
    }
    // Step n in the array takes the file from version n to n + 1. From version 1 the loop runs
    // entries 1 and 2 and leaves user_version at 3.
    for (int step = version; step < kSchemaVersion; ++step) {
        const std::string setVersion = "PRAGMA user_version = " + std::to_string(step + 1);
        if (!c.exec(kMigrations[step]) || !c.exec(setVersion.c_str())) {
            // The message is copied out first, because the rollback would replace it.
            auto e = c.error("migrating the schema");
            c.exec("ROLLBACK");
            return e;
        }
    }
    if (!c.exec("COMMIT")) return c.error("committing the migration");
    return std::nullopt;
}

std::variant<std::unique_ptr<Connection>, StoreError> connect(const std::string& file) {
    sqlite3* db = nullptr;
    const int rc = sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                                   nullptr);
    // The handle is wrapped before the result is checked: SQLite usually gives one even when
    // opening fails, and it is needed for the message and must still be closed.
    auto c = std::make_unique<Connection>(db);
    if (rc != SQLITE_OK) return c->error(("opening " + file).c_str());
    sqlite3_busy_timeout(db, kBusyTimeoutMillis);
    // WAL lets the rankings be read while an update commits; FULL syncs each
    // commit, so an update that was answered 200 survives a power cut.
    if (!c->exec("PRAGMA journal_mode=WAL") || !c->exec("PRAGMA synchronous=FULL")) {
        return c->error("setting up the store");
    }
    return c;
}

// The store holds tokens' hashes and players' names: it is made readable by
// its owner only, and SQLite gives its -wal and -shm files the same mode.
void createPrivately(const std::string& file) {
    // O_EXCL makes this act on a new file alone, so an existing store keeps the mode it has. It
    // must run before SQLite opens the name, which would create the file with its own default
    // mode. An empty file is a valid empty database.
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    // A failure is not reported here: the file may simply exist already, and if it can't be
    // opened, connect says so.
    if (fd >= 0) ::close(fd);
}

// Every write goes through one connection on one thread. The writes that
// queue up while a commit syncs are applied together, each under a
// savepoint of its own, and made durable by one commit: fifty writers cost
// one sync, not fifty, and none waits on another's lock.
class GroupWriter {
public:
    explicit GroupWriter(std::unique_ptr<Connection> c) : c_(std::move(c)), thread_([this] { loop(); }) {}
    ~GroupWriter() {
        {
            // The flag is set under the lock so that the thread can't miss it between testing its
            // condition and going to sleep. Writes already queued are still run before the thread
            // ends.
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_one();
        thread_.join();
    }
    GroupWriter(const GroupWriter&) = delete;
    GroupWriter& operator=(const GroupWriter&) = delete;

    // Runs `work` in the next group's transaction and returns once that is
    // committed. `work` says whether its changes are kept (false: they are
    // rolled back, and it has kept its own refusal or error). The error is
    // the group's, when its changes were not committed.
    std::optional<StoreError> run(const std::function<bool(Connection&)>& work) {
        // The task lives on the caller's stack and the queue holds just its address. That works
        // because this function doesn't return until the writer has finished with it. Calling run
        // from inside a work function would wait forever, as the thread that should run it is the
        // one waiting.
        Task task;
        task.work = &work;
        std::unique_lock lock(mutex_);
        queue_.push_back(&task);
        wake_.notify_one();
        // Callers share one condition variable, so each wakes for every group and looks at its own
        // flag.
        done_.wait(lock, [&] { return task.finished; });
        return task.error;
    }

private:
    // One caller's write. The writer fills ran, kept and error while the caller sleeps; finished
    // is set under the mutex and hands the task back.
    struct Task {
        const std::function<bool(Connection&)>* work = nullptr;
        bool ran = false;
        bool kept = false;
        bool finished = false;
        std::optional<StoreError> error;
    };

    void loop() {
        std::vector<Task*> group;
        while (true) {
            {
                std::unique_lock lock(mutex_);
                wake_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
                // Awake with nothing queued means stopping. Testing the queue and not the flag is
                // what lets the remaining writes finish first.
                if (queue_.empty()) return;
                // Takes the whole queue and leaves an empty one, so callers can add to the next
                // group while this one runs unlocked.
                group.swap(queue_);
            }
            // An error that concerns the whole group: its transaction did not start or did not
            // commit.
            std::optional<StoreError> lost;
            if (!c_->exec("BEGIN IMMEDIATE")) {
                lost = c_->error("starting a write");
            } else {
                for (Task* t : group) {
                    // If the savepoint can't be made, this task fails alone and the others go on.
                    if (!c_->exec("SAVEPOINT one")) {
                        t->error = c_->error("starting a write");
                        continue;
                    }
                    t->ran = true;
                    t->kept = (*t->work)(*c_);
                    // Rolling back to a savepoint undoes its changes but leaves it open, so the
                    // release below is needed in both cases. Inside the outer transaction a
                    // release makes nothing durable.
                    if (!t->kept) c_->exec("ROLLBACK TO one");
                    c_->exec("RELEASE one");
                }
                if (!c_->exec("COMMIT")) {
                    lost = c_->error("committing a write");
                    // A failed commit can leave the transaction open, and then the next group's
                    // BEGIN would fail.
                    c_->exec("ROLLBACK");
                }
            }
            {
                std::lock_guard lock(mutex_);
                for (Task* t : group) {
                    // Say a commit fails for three tasks, of which one was refused. The two that
                    // kept changes get the error; the refused one had nothing to lose and its own
                    // answer still holds. When BEGIN failed, none ran and all get the error.
                    if (lost && (t->kept || !t->ran)) t->error = lost;
                    // Once the lock is released a caller may return and its task is gone, so
                    // nothing may touch the tasks after this block.
                    t->finished = true;
                }
            }
            done_.notify_all();
            group.clear();
        }
    }

    // After construction, used by the writer thread alone, so it needs no lock.
    std::unique_ptr<Connection> c_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable done_;
    std::vector<Task*> queue_;
    bool stopping_ = false;
    std::thread thread_;  // last, so it starts once the rest is built
};

// Copies the log back into the database file on a connection of its own,
// so the writer never stops for a checkpoint's syncs: it only appends to
// the log, and restarts it once a checkpoint has taken all of it.
class Checkpointer {
public:
    explicit Checkpointer(std::unique_ptr<Connection> c) : c_(std::move(c)), thread_([this] { loop(); }) {}
    ~Checkpointer() {
        {
            // The thread holds this mutex while a checkpoint runs, so stopping waits for the one
            // in progress.
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_one();
        thread_.join();
    }
    Checkpointer(const Checkpointer&) = delete;
    Checkpointer& operator=(const Checkpointer&) = delete;

private:
    void loop() {
        std::unique_lock lock(mutex_);
        // A timeout with the flag still unset returns false and leads to a checkpoint; stopping
        // returns true and ends the loop.
        while (!wake_.wait_for(lock, kCheckpointEvery, [&] { return stopping_; })) {
            // A passive checkpoint copies what it can without waiting for readers or the writer.
            // Its result is ignored because the next round takes up what is left.
            sqlite3_wal_checkpoint_v2(c_->db(), nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
        }
    }

    static constexpr auto kCheckpointEvery = std::chrono::milliseconds(500);
    std::unique_ptr<Connection> c_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stopping_ = false;
    std::thread thread_;
};

// The three public members are filled in by openSqliteStore before the store is handed out. They
// are destroyed in reverse order, so checkpoints stop first and the writer then finishes its
// queue.
class SqliteStore final : public Store {
public:
    ConnectionPool<Connection> readers;
    std::unique_ptr<GroupWriter> writer;
    std::unique_ptr<Checkpointer> checkpointer;

    StoreResult<Registration> registerDevice(const NewDevice& d) override {
        // The result is kept here because the work function can only say whether its changes stay.
        // It is the answer unless something below replaces it.
        StoreResult<Registration> outcome = Registration::Created;
        const auto failed = [&](Connection& c, const char* step) {
            outcome = c.error(step);
            return false;
        };
        // Whole days since the Unix epoch in UTC: 172,799,999 ms is still day 1 and 172,800,000 ms
        // begins day 2.
        const int64_t today = d.nowMs / kMillisPerDay;
        const auto error = writer->run([&](Connection& c) {
            // Cleaning up happens as part of registering, so no separate timer is needed. It comes
            // before the checks, so a device whose unused registration has just expired can
            // register again.
            sqlite3_stmt* s = c.statement(kForgetUnused);
            if (!s) return failed(c, "forgetting unused registrations");
            sqlite3_bind_int64(s, 1, d.forgetUnusedBeforeMs);
            if (sqlite3_step(s) != SQLITE_DONE) return failed(c, "forgetting unused registrations");
            s = c.statement(kForgetOldDays);
            if (!s) return failed(c, "forgetting old registration counts");
            sqlite3_bind_int64(s, 1, today);
            if (sqlite3_step(s) != SQLITE_DONE) return failed(c, "forgetting old registration counts");

            s = c.statement(kIsRegistered);
            if (!s) return failed(c, "registering");
            bindText(s, 1, d.deviceId);
            int rc = sqlite3_step(s);
            sqlite3_reset(s);
            if (rc == SQLITE_ROW) {
                outcome = Registration::AlreadyRegistered;
                // True although nobody was added: the deletions above are worth keeping. The same
                // goes for the refusal by address.
                return true;
            }
            if (rc != SQLITE_DONE) return failed(c, "registering");

            s = c.statement(kRegistrationsToday);
            if (!s) return failed(c, "counting registrations");
            bindText(s, 1, d.addressKey);
            sqlite3_bind_int64(s, 2, today);
            rc = sqlite3_step(s);
            // The column is read before the reset, after which the row is no longer available.
            const int64_t before = rc == SQLITE_ROW ? sqlite3_column_int64(s, 0) : 0;
            sqlite3_reset(s);
            if (rc != SQLITE_ROW && rc != SQLITE_DONE) return failed(c, "counting registrations");
            // With a limit of 3, a count of 2 passes and becomes 3, and the next attempt that day
            // is refused. Checking and counting in one transaction keeps simultaneous
            // registrations from slipping past the limit.
            if (before >= d.perAddressPerDay) {
                outcome = Registration::TooManyFromAddress;
                return true;
            }

            s = c.statement(kRegister);
            if (!s) return failed(c, "registering");
            bindText(s, 1, d.deviceId);
            bindText(s, 2, d.publicId);
            bindText(s, 3, d.tokenHash);
            sqlite3_bind_int64(s, 4, d.nowMs);
            if (sqlite3_step(s) != SQLITE_DONE) return failed(c, "registering");
            if (sqlite3_changes(c.db()) != 1) return failed(c, "registering");  // a public id's hash collided
            // Counted after the insert has succeeded, so refused or repeated attempts don't use up
            // the address's allowance.
            s = c.statement(kCountRegistration);
            if (!s) return failed(c, "counting registrations");
            bindText(s, 1, d.addressKey);
            sqlite3_bind_int64(s, 2, today);
            if (sqlite3_step(s) != SQLITE_DONE) return failed(c, "counting registrations");
            return true;
        });
        // The group's error goes first: the outcome may say Created for a row that was not
        // committed.
        if (error) return *error;
        return outcome;
    }

    StoreResult<TokenOwner> ownerOfToken(const std::string& tokenHash) override {
        auto c = readers.borrow();
        sqlite3_stmt* s = c->statement(kOwnerOfToken);
        if (!s) return c->error("finding a token");
        bindText(s, 1, tokenHash);
        const int rc = sqlite3_step(s);
        // An unknown token is an ordinary answer, not an error. Having run to its end, the
        // statement holds no read open.
        if (rc == SQLITE_DONE) return TokenOwner{};
        if (rc != SQLITE_ROW) return c->error("finding a token");
        TokenOwner owner{true, columnText(s, 0).value_or("")};
        sqlite3_reset(s);  // a stepped statement would keep its read transaction open
        return owner;
    }

    std::variant<Document, Refusal, StoreError> update(const std::string& deviceId, const Patch& patch, int64_t nowMs,
                                                       const PlayBounds& bounds) override {
        std::variant<Document, Refusal, StoreError> outcome = Refusal{};
        const auto error = writer->run([&](Connection& c) {
            outcome = updateInTransaction(c, deviceId, patch, nowMs, bounds);
            // Only a document means something was written. A refusal or an error rolls back this
            // savepoint, including a row update whose counts failed afterwards.
            return std::holds_alternative<Document>(outcome);
        });
        if (error) return *error;
        return outcome;
    }

    StoreResult<std::vector<RankedDocument>> ranking(RankingField field, int limit) override {
        auto c = readers.borrow();
        sqlite3_stmt* s = c->statement(field == RankingField::Score ? kRankByScore : kRankByWave);
        if (!s) return c->error("reading a ranking");
        sqlite3_bind_int(s, 1, limit);
        std::vector<RankedDocument> rows;
        int rc;
        // Running until no row is left also ends the read, so the connection goes back to the pool
        // without an open transaction.
        while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
            rows.push_back(RankedDocument{columnText(s, 0).value_or(""), documentFrom(s, 1)});
        }
        if (rc != SQLITE_DONE) return c->error("reading a ranking");
        return rows;
    }

    StoreResult<bool> hide(const std::string& id) override {
        StoreResult<bool> outcome = false;
        const auto error = writer->run([&](Connection& c) {
            outcome = hideInTransaction(c, id);
            // Asks which type is held, not whether it is true: finding nobody gives false, which
            // is still a success.
            return std::holds_alternative<bool>(outcome);
        });
        if (error) return *error;
        return outcome;
    }

    StoreResult<PlayerRank> rank(const std::string& deviceId) override {
        auto c = readers.borrow();
        // One read transaction: the counts and the document agree.
        if (!c->exec("BEGIN")) return c->error("starting a rank");
        auto outcome = rankInTransaction(*c, deviceId);
        // Runs after failures too, so that the borrowed connection doesn't go back inside a
        // transaction, where the next BEGIN would fail.
        c->exec("COMMIT");
        return outcome;
    }

    // One process serves a SQLite file, so its memory is the whole service's.
    StoreResult<int> take(const std::string& key, const Allowance& allowance) override {
        return limiter_.take(key, allowance.burst, allowance.perSecond);
    }

private:
    RateLimiter limiter_;

    // A row as it was before a change, with what is needed to work out its part in the counts.
    struct Stored {
        Document document;
        bool hidden;
        int64_t seq;
    };

    // Each document the statement finds (columns nick, country, score,
    // max_wave, hidden, seq), or a failure.
    static StoreResult<std::vector<Stored>> select(Connection& c, const char* sql, const std::string& id) {
        sqlite3_stmt* s = c.statement(sql);
        if (!s) return c.error("reading a document");
        bindText(s, 1, id);
        std::vector<Stored> found;
        int rc;
        while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
            found.push_back(Stored{documentFrom(s, 0), sqlite3_column_int(s, 4) != 0, sqlite3_column_int64(s, 5)});
        }
        sqlite3_reset(s);
        if (rc != SQLITE_DONE) return c.error("reading a document");
        return found;
    }

    // Stops at the first failure with some changes perhaps made. Callers must pass the error on,
    // so that the writer rolls back the savepoint.
    static std::optional<StoreError> applyCounts(Connection& c, const std::vector<CountChange>& changes) {
        for (const CountChange& change : changes) {
            sqlite3_stmt* s = c.statement(kCountChange);
            if (!s) return c.error("counting a ranking");
            sqlite3_bind_int(s, 1, change.field);
            sqlite3_bind_int(s, 2, change.level);
            // Bound as 64 bits because a level 3 bucket carries the value above its lower 32 bits.
            sqlite3_bind_int64(s, 3, change.bucket);
            sqlite3_bind_int(s, 4, change.delta);
            if (sqlite3_step(s) != SQLITE_DONE) return c.error("counting a ranking");
        }
        return std::nullopt;
    }

    // Runs a query that gives one number, binding the values to ?1, ?2 and so on in order. Its
    // queries are aggregates, which give a row even when nothing matches, so no row means a
    // failure.
    static StoreResult<int64_t> single(Connection& c, const char* sql, std::initializer_list<int64_t> values) {
        sqlite3_stmt* s = c.statement(sql);
        if (!s) return c.error("reading a rank");
        int at = 1;
        for (int64_t v : values) sqlite3_bind_int64(s, at++, v);
        if (sqlite3_step(s) != SQLITE_ROW) return c.error("reading a rank");
        const int64_t n = sqlite3_column_int64(s, 0);
        sqlite3_reset(s);
        return n;
    }

    // The place is one more than the number of players ahead. Buckets cover most of them by sums,
    // and the tail counts the remaining ties row by row: 40 from the buckets and 2 from the tail
    // give place 43. The ranges must not overlap, or players would be counted twice.
    static StoreResult<int64_t> placeOf(Connection& c, RankingField field, const RankKey& k) {
        const RankRanges r = rankRanges(k);
        int64_t ahead = 0;
        for (int level = 0; level < kRankLevels; ++level) {
            auto n = single(c, kBucketSum, {fieldNumber(field), level, r.from[level], r.to[level]});
            if (auto* e = std::get_if<StoreError>(&n)) return *e;
            ahead += std::get<int64_t>(n);
        }
        // The range ends before the player's own seq, so players don't count themselves.
        auto tail = single(c, field == RankingField::Score ? kScoreTail : kWaveTail, {k.value, r.tailFrom, k.seq});
        if (auto* e = std::get_if<StoreError>(&tail)) return *e;
        return 1 + ahead + std::get<int64_t>(tail);
    }

    static StoreResult<PlayerRank> rankInTransaction(Connection& c, const std::string& deviceId) {
        auto found = select(c, kSelectForRank, deviceId);
        if (auto* e = std::get_if<StoreError>(&found)) return *e;
        // An unknown device gets an empty rank, not an error.
        if (std::get<std::vector<Stored>>(found).empty()) return PlayerRank{};
        const Stored& d = std::get<std::vector<Stored>>(found).front();
        return placesOf(d.document, d.hidden, d.seq, [&](RankingField f, const RankKey& k) { return placeOf(c, f, k); });
    }

    static StoreResult<bool> hideInTransaction(Connection& c, const std::string& id) {
        // Read before the update below, because the counts depend on whether the row was visible
        // until now.
        auto found = select(c, kSelectToHide, id);
        if (auto* e = std::get_if<StoreError>(&found)) return *e;
        sqlite3_stmt* s = c.statement(kHide);
        if (!s) return c.error("hiding");
        bindText(s, 1, id);
        if (sqlite3_step(s) != SQLITE_DONE) return c.error("hiding");
        for (const Stored& d : std::get<std::vector<Stored>>(found)) {
            // The document is the same on both sides and just the hidden flag changes. The old
            // flag is passed as stored, since the counts hold visible players and one already
            // hidden has no place in them to give up.
            if (auto e = applyCounts(c, countChanges(d.document, d.hidden, d.document, true, d.seq))) return *e;
        }
        return !std::get<std::vector<Stored>>(found).empty();
    }

    static std::variant<Document, Refusal, StoreError> updateInTransaction(Connection& c, const std::string& deviceId,
                                                                           const Patch& patch, int64_t nowMs,
                                                                           const PlayBounds& bounds) {
        // Reads, checks, merges and writes within the writer's transaction, so no other write can
        // come between the check and the update.
        sqlite3_stmt* s = c.statement(kSelectDocument);
        if (!s) return c.error("reading a document");
        bindText(s, 1, deviceId);
        const int rc = sqlite3_step(s);
        if (rc == SQLITE_DONE) return Refusal{404, "no such document"};
        if (rc != SQLITE_ROW) return c.error("reading a document");
        const Document stored = documentFrom(s, 0);
        // A null update time is passed on as no value, which keeps a first update apart from one
        // made at time 0, the mark the migration gives to old documents.
        const Timeline time{sqlite3_column_int64(s, 4),
                            sqlite3_column_type(s, 5) == SQLITE_NULL
                                ? std::nullopt
                                : std::optional<int64_t>(sqlite3_column_int64(s, 5)),
                            nowMs};
        const bool hidden = sqlite3_column_int(s, 6) != 0;
        const int64_t seq = sqlite3_column_int64(s, 7);
        // Every column has been copied out by now. Resetting here closes the read for the refusal
        // below as well.
        sqlite3_reset(s);
        if (auto refusal = checkAgainstStored(stored, patch, time, bounds)) return *refusal;

        const Document after = merged(stored, patch);
        sqlite3_stmt* u = c.statement(kUpdateDocument);
        if (!u) return c.error("updating a document");
        bindText(u, 1, deviceId);
        bindText(u, 2, after.nick);
        bindText(u, 3, after.country);
        bindInt(u, 4, after.score);
        bindInt(u, 5, after.maxWave);
        sqlite3_bind_int64(u, 6, nowMs);
        if (sqlite3_step(u) != SQLITE_DONE) return c.error("updating a document");
        // Compares the document before and after with the same hidden flag on both sides, as an
        // update doesn't change visibility.
        if (auto e = applyCounts(c, countChanges(stored, hidden, after, hidden, seq))) return *e;
        return after;
    }
};

}  // namespace

std::variant<std::unique_ptr<Store>, StoreError> openSqliteStore(const std::string& file, int connections) {
    createPrivately(file);
    auto writerConnection = connect(file);
    if (auto* e = std::get_if<StoreError>(&writerConnection)) return *e;
    // A reference into the result above, so the connection stays there, and is closed on an early
    // return, until it is moved into the writer.
    auto& w = std::get<std::unique_ptr<Connection>>(writerConnection);
    if (auto e = migrate(*w)) return *e;
    auto store = std::make_unique<SqliteStore>();
    // At least one reader is opened even when zero or fewer are asked for, since the reads above
    // all borrow from this pool.
    for (int i = 0; i < std::max(1, connections); ++i) {
        auto c = connect(file);
        if (auto* e = std::get_if<StoreError>(&c)) return *e;
        store->readers.add(std::move(std::get<std::unique_ptr<Connection>>(c)));
    }
    auto checkpoints = connect(file);
    if (auto* e = std::get_if<StoreError>(&checkpoints)) return *e;
    // The setting belongs to a connection, so it is made on the one that commits; otherwise its
    // commits would stop to checkpoint once the log grew long enough.
    if (!w->exec("PRAGMA wal_autocheckpoint=0")) return w->error("setting up the store");
    // The threads start after the last step that can return an error, so a failed opening has none
    // to stop.
    store->writer = std::make_unique<GroupWriter>(std::move(w));
    store->checkpointer = std::make_unique<Checkpointer>(std::move(std::get<std::unique_ptr<Connection>>(checkpoints)));
    return std::unique_ptr<Store>(std::move(store));
}

std::optional<StoreError> backupSqliteStore(const std::string& from, const std::string& to) {
    sqlite3* source = nullptr;
    // Never creates: a mistyped name must not be copied as an empty store.
    if (sqlite3_open_v2(from.c_str(), &source, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        // The message is built before the handle is closed. A failed open may still have given a
        // handle, so it is closed here too.
        StoreError e{"opening " + from + ": " + sqlite3_errmsg(source)};
        sqlite3_close_v2(source);
        return e;
    }
    sqlite3_busy_timeout(source, kBusyTimeoutMillis);
    // In the same directory as the target, so the rename stays within one file system and replaces
    // the old copy in one move.
    const std::string partial = to + ".partial";
    std::error_code ec;
    // Clears what an interrupted backup may have left. A missing file is no error here.
    std::filesystem::remove(partial, ec);
    sqlite3* target = nullptr;
    std::optional<StoreError> failure;
    if (sqlite3_open_v2(partial.c_str(), &target, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
        failure = StoreError{"creating " + partial + ": " + sqlite3_errmsg(target)};
    } else {
        // The copy holds every player's token hash: only its owner reads it.
        std::filesystem::permissions(partial, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write,
                                     ec);
        sqlite3_backup* b = sqlite3_backup_init(target, "main", source, "main");
        if (!b) {
            // SQLite reports a failure to start on the target connection, not on the source.
            failure = StoreError{"starting the copy: " + std::string(sqlite3_errmsg(target))};
        } else {
            // All pages in one step: one read transaction, one moment's state.
            const int rc = sqlite3_backup_step(b, -1);
            // Frees the copy's resources whether it succeeded or not; the result of the step was
            // kept and decides below. Anything but SQLITE_DONE, a lock included, means the copy
            // isn't whole.
            sqlite3_backup_finish(b);
            if (rc != SQLITE_DONE) failure = StoreError{"copying: " + std::string(sqlite3_errstr(rc))};
        }
    }
    // Closed before the rename, so SQLite has finished with the file under its temporary name. A
    // null handle is accepted.
    sqlite3_close_v2(target);
    sqlite3_close_v2(source);
    if (!failure) {
        std::filesystem::rename(partial, to, ec);
        if (ec) failure = StoreError{"renaming the copy to " + to + ": " + ec.message()};
    }
    // Whatever went wrong, the partial copy is removed and an earlier backup under the final name
    // stays in place.
    if (failure) std::filesystem::remove(partial, ec);
    return failure;
}

}  // namespace server
