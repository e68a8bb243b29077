/*
 * Keeps the leaderboard's documents, registration counts and rate-limit buckets in PostgreSQL, so
 * that several server instances can share one database. openPostgresStore opens the connections,
 * migrates the schema over the first one and prepares the statements on each; afterwards an
 * operation borrows a connection, has ready() reopen it if it was lost, and runs prepared
 * statements. Changes to documents run in a transaction that locks the user row first and the
 * rank_counts rows last, in sorted order. Those counts must change together with the documents
 * they count, because rank() adds them up instead of counting users.
 */
#include "server/postgres_store.hpp"

#include <libpq-fe.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>

#include "server/connection_pool.hpp"
#include "server/rank_counts.hpp"
#include "server/validation.hpp"

namespace server {
namespace {

// The rows a ranking holds: visible complete documents.
#define GRISK_COMPLETE "NOT hidden AND nick IS NOT NULL AND country IS NOT NULL AND score IS NOT NULL AND max_wave IS NOT NULL"

// Each step of the schema, in order; schema_version holds how many were
// taken, so a new step is appended and never edited once shipped.
constexpr const char* kMigrations[] = {
    "CREATE TABLE users("
    "seq BIGSERIAL PRIMARY KEY, "
    "id TEXT NOT NULL UNIQUE, "
    "public_id TEXT NOT NULL UNIQUE, "
    "token_hash TEXT NOT NULL UNIQUE, "
    "nick TEXT, country TEXT, score INTEGER, max_wave INTEGER, "
    "hidden BOOLEAN NOT NULL DEFAULT false);"
    "CREATE INDEX users_by_score ON users(score DESC, seq) WHERE NOT hidden AND score IS NOT NULL;"
    "CREATE INDEX users_by_wave ON users(max_wave DESC, seq) WHERE NOT hidden AND max_wave IS NOT NULL;",
    // Times in milliseconds since the Unix epoch. Documents from before
    // count as registered and updated long ago; empty ones are forgotten.
    "ALTER TABLE users ADD COLUMN registered_at BIGINT NOT NULL DEFAULT 0, ADD COLUMN last_update_at BIGINT;"
    "UPDATE users SET last_update_at = 0 "
    "WHERE nick IS NOT NULL OR country IS NOT NULL OR score IS NOT NULL OR max_wave IS NOT NULL;"
    "DROP INDEX users_by_score;"
    "DROP INDEX users_by_wave;"
    "CREATE INDEX users_by_score ON users(score DESC, seq) WHERE NOT hidden AND nick IS NOT NULL AND "
    "country IS NOT NULL AND score IS NOT NULL AND max_wave IS NOT NULL;"
    "CREATE INDEX users_by_wave ON users(max_wave DESC, seq) WHERE NOT hidden AND nick IS NOT NULL AND "
    "country IS NOT NULL AND score IS NOT NULL AND max_wave IS NOT NULL;"
    "CREATE INDEX users_unused ON users(registered_at) WHERE last_update_at IS NULL;"
    "CREATE TABLE registrations(address_key TEXT NOT NULL, day BIGINT NOT NULL, count INTEGER NOT NULL, "
    "PRIMARY KEY(address_key, day));",
    // The rate limits' buckets, shared by every instance. Unlogged: a crash
    // of the database forgets them, which only hands out fresh allowances.
    "CREATE UNLOGGED TABLE allowances("
    "key TEXT PRIMARY KEY, tokens DOUBLE PRECISION NOT NULL, allowed BOOLEAN NOT NULL, "
    "burst DOUBLE PRECISION NOT NULL, per_second DOUBLE PRECISION NOT NULL, at TIMESTAMPTZ NOT NULL);"
    // How many ranked documents each bucket of a ranking holds (see
    // rank_counts.hpp), made from the documents already there.
    "CREATE TABLE rank_counts(field SMALLINT NOT NULL, level SMALLINT NOT NULL, bucket BIGINT NOT NULL, "
    "n BIGINT NOT NULL, PRIMARY KEY(field, level, bucket));"
    "INSERT INTO rank_counts SELECT f, l, b, count(*) FROM users, LATERAL (VALUES "
    "(0, 0, score::bigint >> 16), (0, 1, score::bigint >> 8), (0, 2, score::bigint), "
    "(0, 3, (score::bigint << 32) | (seq / 1024)), "
    "(1, 0, max_wave::bigint >> 16), (1, 1, max_wave::bigint >> 8), (1, 2, max_wave::bigint), "
    "(1, 3, (max_wave::bigint << 32) | (seq / 1024))) AS k(f, l, b) "
    "WHERE " GRISK_COMPLETE " GROUP BY f, l, b;",
};
// The number of steps above, and so the version a fully migrated database records. Appending a
// step raises it by itself.
constexpr int kSchemaVersion = static_cast<int>(std::size(kMigrations));

// Instances that start together over one database must not migrate it
// twice: the migration runs under this transaction-scoped advisory lock.
constexpr const char* kMigrationLock = "SELECT pg_advisory_xact_lock(7242501)";
// Run on each start, so it has to accept a table that is already there.
constexpr const char* kVersionTable = "CREATE TABLE IF NOT EXISTS schema_version(version INTEGER NOT NULL)";
// The table holds a single row, or none in a database that has not been migrated yet.
constexpr const char* kReadVersion = "SELECT version FROM schema_version";

// A statement's name within a connection and its text. Parameters are sent untyped, so the SQL
// casts them where the type matters, as in $1::bigint.
struct Statement {
    const char* name;
    const char* sql;
};
// Deletes users without touching rank_counts. That keeps the counts right because an update sets
// last_update_at together with the document: a row where it is still NULL has no values and was
// never counted.
constexpr Statement kForgetUnused{"forget_unused",
                                  "DELETE FROM users WHERE last_update_at IS NULL AND registered_at < $1::bigint"};
// Only the current day's counts are compared with the limit, so older rows have no further use.
constexpr Statement kForgetOldDays{"forget_old_days", "DELETE FROM registrations WHERE day < $1::bigint"};
// Asked before counting, so that a device registering again does not use up its address's
// allowance for the day.
constexpr Statement kIsRegistered{"is_registered", "SELECT 1 FROM users WHERE id = $1"};
// The count goes up first and is read back, so instances registering from
// one address at once queue on its row instead of both passing the check.
constexpr Statement kCountRegistration{
    "count_registration",
    "INSERT INTO registrations(address_key, day, count) VALUES($1, $2::bigint, 1) "
    "ON CONFLICT(address_key, day) DO UPDATE SET count = registrations.count + 1 RETURNING count"};
// ON CONFLICT DO NOTHING turns a duplicate into zero inserted rows. A unique violation would
// instead abort the transaction and lose the work done before it.
constexpr Statement kRegister{"register",
                              "INSERT INTO users(id, public_id, token_hash, registered_at) "
                              "VALUES($1, $2, $3, $4::bigint) ON CONFLICT DO NOTHING"};
constexpr Statement kOwnerOfToken{"owner_of_token", "SELECT id FROM users WHERE token_hash = $1"};
// FOR UPDATE holds the row until the transaction ends, so a concurrent
// update on another instance cannot slip between the check and the write.
constexpr Statement kSelectDocument{
    "select_document",
    "SELECT nick, country, score, max_wave, registered_at, last_update_at, hidden, seq FROM users WHERE id = $1 "
    "FOR UPDATE"};
// One text can match one row by id and another by public_id, so the caller has to cope with more
// than one row. Here hidden and seq are columns 4 and 5, not 6 and 7 as in select_document.
constexpr Statement kSelectToHide{
    "select_to_hide",
    "SELECT nick, country, score, max_wave, hidden, seq FROM users WHERE id = $1 OR public_id = $1 FOR UPDATE"};
// Takes no row lock, so asking for a rank does not wait for an update of the same document.
constexpr Statement kSelectForRank{"select_for_rank",
                                   "SELECT nick, country, score, max_wave, hidden, seq FROM users WHERE id = $1"};
// The changes come sorted and are applied in their order, so two writers
// take the bucket rows they share in the same order and never deadlock.
constexpr Statement kCountChanges{
    "count_changes",
    "INSERT INTO rank_counts(field, level, bucket, n) "
    "SELECT f, l, b, n FROM unnest($1::smallint[], $2::smallint[], $3::bigint[], $4::bigint[]) "
    "WITH ORDINALITY AS c(f, l, b, n, o) ORDER BY o "
    "ON CONFLICT(field, level, bucket) DO UPDATE SET n = rank_counts.n + excluded.n"};
// The document and its bucket counts in one round trip: the document's row
// is already held (FOR UPDATE), so the bucket rows are still taken last.
constexpr Statement kUpdateAndCount{
    "update_and_count",
    "WITH updated AS (UPDATE users SET nick = $2, country = $3, score = $4::integer, max_wave = $5::integer, "
    "last_update_at = $6::bigint WHERE id = $1) "
    "INSERT INTO rank_counts(field, level, bucket, n) "
    "SELECT f, l, b, n FROM unnest($7::smallint[], $8::smallint[], $9::bigint[], $10::bigint[]) "
    "WITH ORDINALITY AS c(f, l, b, n, o) ORDER BY o "
    "ON CONFLICT(field, level, bucket) DO UPDATE SET n = rank_counts.n + excluded.n"};
// The documents ahead of one in both rankings, in one round trip: for
// each, the bucket sums of rank_counts.hpp and the tail counted from the
// ranking's index. $1..$11 are the kills ranking's ranges, value and
// registration, $12..$22 the waves ranking's.
#define GRISK_SUM(field, level, from, to)                                                                      \
    "(SELECT coalesce(sum(n), 0) FROM rank_counts WHERE field = " field " AND level = " level " AND bucket >= $" \
    from "::bigint AND bucket < $" to "::bigint)"
// Counts documents with exactly the same value and a seq in [from, to). The full visibility
// condition is repeated because PostgreSQL uses a partial index only when the query's WHERE clause
// implies the index's own condition.
#define GRISK_TAIL(column, value, from, to)                                                         \
    "(SELECT count(*) FROM users WHERE " GRISK_COMPLETE " AND " column " = $" value "::integer AND seq >= $" from \
    "::bigint AND seq < $" to "::bigint)"
// Four bucket levels go from coarse to fine, and the tail counts what is left. Following the
// migration's formulas, a score of 70000 with seq 5000 sits in bucket 1 at level 0 (>> 16), 273 at
// level 1 (>> 8), 70000 at level 2, and (70000 << 32) | 4 at level 3, where 4 is 5000 / 1024. The
// result is one row with two columns, kills and then waves.
constexpr Statement kAhead{
    "ahead",
    "SELECT " GRISK_SUM("0", "0", "1", "2") " + " GRISK_SUM("0", "1", "3", "4") " + " GRISK_SUM("0", "2", "5", "6")
    " + " GRISK_SUM("0", "3", "7", "8") " + " GRISK_TAIL("score", "9", "10", "11") ", "
    GRISK_SUM("1", "0", "12", "13") " + " GRISK_SUM("1", "1", "14", "15") " + " GRISK_SUM("1", "2", "16", "17")
    " + " GRISK_SUM("1", "3", "18", "19") " + " GRISK_TAIL("max_wave", "20", "21", "22")};
#undef GRISK_TAIL
#undef GRISK_SUM
// Equal scores are ordered by seq, so the earlier registration stands first. The tail in kAhead
// counts by the same rule; changing the order here alone would make the list and the single rank
// disagree.
constexpr Statement kRankByScore{"rank_by_score",
                                 "SELECT public_id, nick, country, score, max_wave FROM users WHERE " GRISK_COMPLETE
                                 " ORDER BY score DESC, seq LIMIT $1::integer"};
// Has the same columns as rank_by_score, so ranking() reads both results with the same code.
constexpr Statement kRankByWave{"rank_by_wave",
                                "SELECT public_id, nick, country, score, max_wave FROM users WHERE " GRISK_COMPLETE
                                " ORDER BY max_wave DESC, seq LIMIT $1::integer"};
#undef GRISK_COMPLETE
// Uses the same condition as select_to_hide and so changes the rows that statement locked. Hiding
// a hidden document again changes nothing in it.
constexpr Statement kHide{"hide", "UPDATE users SET hidden = true WHERE id = $1 OR public_id = $1"};
// One statement refills the bucket by the database's clock (the same for
// every instance) and takes a token if one is there; the row lock makes
// concurrent requests from several instances count one after another.
#define GRISK_REFILLED \
    "LEAST(excluded.burst, a.tokens + GREATEST(0, EXTRACT(EPOCH FROM excluded.at - a.at)::float8) * excluded.per_second)"
// A new key starts with its burst less the token taken now. With burst 5, rate 0.5 and 0.2 tokens
// left, a request one second later refills to 0.7, is refused, and 0.7 is stored. now() is the
// transaction's start, so a request that waited for the row can carry an earlier time than the
// stored one: the refill counts that as zero seconds, and "at" never moves back, so no interval is
// refilled twice.
constexpr Statement kTake{
    "take",
    "INSERT INTO allowances AS a(key, tokens, allowed, burst, per_second, at) "
    "VALUES($1, $2::float8 - 1, true, $2::float8, $3::float8, now()) "
    "ON CONFLICT(key) DO UPDATE SET "
    "tokens = " GRISK_REFILLED " - CASE WHEN " GRISK_REFILLED " >= 1 THEN 1 ELSE 0 END, "
    "allowed = " GRISK_REFILLED " >= 1, "
    "burst = excluded.burst, per_second = excluded.per_second, at = GREATEST(a.at, excluded.at) "
    "RETURNING allowed, tokens"};
#undef GRISK_REFILLED
// A full bucket and a missing one give the same answer to the next request, so deleting it changes
// no limit and keeps the table small.
constexpr Statement kForgetFull{
    "forget_full", "DELETE FROM allowances WHERE tokens + EXTRACT(EPOCH FROM now() - at)::float8 * per_second >= burst"};

// Lists what ready() prepares on a connection. run() sends only the name, so a Statement left out
// here fails when it is first used.
constexpr Statement kStatements[] = {
    kForgetUnused, kForgetOldDays, kIsRegistered, kCountRegistration, kRegister,    kOwnerOfToken,  kSelectDocument,
    kSelectToHide, kSelectForRank, kCountChanges, kAhead,   kUpdateAndCount, kRankByScore,
    kRankByWave,   kHide,          kTake,         kForgetFull};

// How often an instance sweeps the buckets that are full again.
constexpr auto kSweepEvery = std::chrono::seconds(10);

// Dividing epoch milliseconds by this numbers the UTC days: 172,800,000 up to 259,199,999 is day
// 2.
constexpr int64_t kMillisPerDay = 24 * 60 * 60 * 1000;

using ResultPtr = std::unique_ptr<PGresult, decltype(&PQclear)>;

// Owns one libpq connection and knows whether its session has the prepared statements. It does no
// locking, and libpq does not allow two threads on one connection at once, so it is used through
// the pool's borrow().
class Connection {
public:
    explicit Connection(PGconn* conn) : conn_(conn) {}
    // PQfinish is also needed for a connection that never opened, since it frees the object as
    // well.
    ~Connection() { PQfinish(conn_); }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // PQerrorMessage describes the latest operation on the connection, so the error has to be
    // built before the ROLLBACK that follows a failure.
    StoreError error(const std::string& step) { return StoreError{step + ": " + PQerrorMessage(conn_)}; }

    // A connection the database dropped (a restart, a failover) is opened
    // again, with its statements, before the next request uses it.
    std::optional<StoreError> ready() {
        // PQstatus asks the server nothing; it reports what libpq last noticed. A dropped
        // connection therefore fails the request that finds it, and the next borrower reopens it
        // here.
        if (PQstatus(conn_) == CONNECTION_OK && prepared_) return std::nullopt;
        if (PQstatus(conn_) != CONNECTION_OK) {
            // Reconnects with the original parameters. Prepared statements belong to the session
            // that ended, so they have to be made again.
            PQreset(conn_);
            prepared_ = false;
            if (PQstatus(conn_) != CONNECTION_OK) return error("connecting");
        }
        for (const Statement& s : kStatements) {
            ResultPtr r(PQprepare(conn_, s.name, s.sql, 0, nullptr), &PQclear);
            if (PQresultStatus(r.get()) != PGRES_COMMAND_OK) return error(std::string("preparing ") + s.name);
        }
        prepared_ = true;
        return std::nullopt;
    }

    // Runs a prepared statement; an empty optional is SQL NULL.
    ResultPtr run(const Statement& s, std::initializer_list<std::optional<std::string>> params) {
        return run(s, std::vector<std::optional<std::string>>(params));
    }
    // The pointers refer into the strings of params, which therefore must live until the call
    // returns. Parameters and results both travel as text, which is why the readers below parse
    // numbers and compare booleans with "t".
    ResultPtr run(const Statement& s, const std::vector<std::optional<std::string>>& params) {
        std::vector<const char*> values;
        for (const auto& p : params) values.push_back(p ? p->c_str() : nullptr);
        return ResultPtr(PQexecPrepared(conn_, s.name, static_cast<int>(values.size()), values.data(), nullptr,
                                        nullptr, 0),
                         &PQclear);
    }

    // PQexec accepts several statements in one string, which the migration steps rely on, and
    // stops at the first that fails. The rows are dropped, so this suits only commands whose
    // success is all that matters.
    bool exec(const char* sql) {
        ResultPtr r(PQexec(conn_, sql), &PQclear);
        const auto status = PQresultStatus(r.get());
        return status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK;
    }

    // For the calls that need the connection itself, such as reading the schema version, which
    // happens before anything is prepared.
    PGconn* raw() { return conn_; }

private:
    PGconn* conn_;
    bool prepared_ = false;
};

// A statement without a result set ends in COMMAND_OK and one with columns in TUPLES_OK, even when
// it has no rows. Finding nothing is therefore a success, and callers check PQntuples for it.
bool ok(const ResultPtr& r) {
    const auto status = PQresultStatus(r.get());
    return status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK;
}

// Keeps SQL NULL apart from an empty string, because a field that was never set leaves a document
// incomplete and out of the rankings.
std::optional<std::string> text(const ResultPtr& r, int row, int col) {
    if (PQgetisnull(r.get(), row, col)) return std::nullopt;
    return std::string(PQgetvalue(r.get(), row, col), static_cast<size_t>(PQgetlength(r.get(), row, col)));
}

// Meant for INTEGER columns, whose 32 bits make the cast lossless; the BIGINT columns are read
// with stoll instead.
std::optional<int32_t> integer(const ResultPtr& r, int row, int col) {
    if (PQgetisnull(r.get(), row, col)) return std::nullopt;
    return static_cast<int32_t>(std::stol(PQgetvalue(r.get(), row, col)));
}

// Seventeen significant digits bring a double back unchanged when it is parsed again.
// std::to_string stops at six decimals and would send a rate of 0.0000001 as zero.
std::string floatText(double v) {
    char out[40];
    std::snprintf(out, sizeof out, "%.17g", v);
    return out;
}

// An unset value stays unset and reaches the database as NULL.
std::optional<std::string> numberText(const std::optional<int32_t>& v) {
    if (!v) return std::nullopt;
    return std::to_string(*v);
}

// Reads nick, country, score and max_wave from four neighbouring columns. They start at 0 where a
// single document is selected and at 1 in the rankings, where public_id comes first.
Document documentFrom(const ResultPtr& r, int row, int first) {
    return Document{text(r, row, first), text(r, row, first + 1), integer(r, row, first + 2),
                    integer(r, row, first + 3)};
}

// Brings the schema up to date in one transaction, so a failing step leaves the database as it
// was. An instance starting at the same moment waits at the lock and then reads the new version,
// with no steps left to take.
std::optional<StoreError> migrate(Connection& c) {
    // The lock comes before the version table because two simultaneous CREATE TABLE IF NOT EXISTS
    // can still collide. It needs no release of its own: COMMIT or ROLLBACK ends it.
    if (!c.exec("BEGIN") || !c.exec(kMigrationLock) || !c.exec(kVersionTable)) {
        auto e = c.error("starting the migration");
        c.exec("ROLLBACK");
        return e;
    }
    ResultPtr r(PQexec(c.raw(), kReadVersion), &PQclear);
    if (!ok(r)) {
        auto e = c.error("reading the schema version");
        c.exec("ROLLBACK");
        return e;
    }
    // No row means a database that has taken no step; it starts at 0 and later needs an INSERT
    // where others need an UPDATE.
    const bool fresh = PQntuples(r.get()) == 0;
    const int version = fresh ? 0 : std::stoi(PQgetvalue(r.get(), 0, 0));
    // A newer server has migrated this database, and its tables may no longer suit the statements
    // here, so opening is refused and nothing is changed.
    if (version > kSchemaVersion) {
        c.exec("ROLLBACK");
        return StoreError{"the store's schema version " + std::to_string(version) + " is newer than this server's " +
                          std::to_string(kSchemaVersion)};
    }
    // The version is also the index of the next step: a database at version 1 runs kMigrations[1]
    // and kMigrations[2].
    for (int step = version; step < kSchemaVersion; ++step) {
        if (!c.exec(kMigrations[step])) {
            auto e = c.error("migrating the schema");
            c.exec("ROLLBACK");
            return e;
        }
    }
    const std::string setVersion = fresh ? "INSERT INTO schema_version VALUES(" + std::to_string(kSchemaVersion) + ")"
                                         : "UPDATE schema_version SET version = " + std::to_string(kSchemaVersion);
    if (!c.exec(setVersion.c_str()) || !c.exec("COMMIT")) {
        auto e = c.error("committing the migration");
        c.exec("ROLLBACK");
        return e;
    }
    return std::nullopt;
}

// The Store over PostgreSQL. A transaction belongs to its session, so an operation keeps the one
// connection it borrowed from its first statement to its last. Apart from the pool and the time of
// the last sweep, its state lives in the database, where other instances see it.
class PostgresStore final : public Store {
public:
    // Filled by openPostgresStore before the store is handed out.
    ConnectionPool<Connection> pool;

    StoreResult<Registration> registerDevice(const NewDevice& d) override {
        auto c = pool.borrow();
        if (auto e = c->ready()) return *e;
        if (!c->exec("BEGIN")) return c->error("starting a registration");
        auto outcome = registerInTransaction(*c, d);
        // AlreadyRegistered is committed too, which keeps the clean-up of old rows done on the
        // way. TooManyFromAddress is rolled back, and its count with it: with a limit of 5 the
        // sixth attempt raises the count to 6, is refused, and leaves 5 behind.
        const bool keep = std::holds_alternative<Registration>(outcome) &&
                          std::get<Registration>(outcome) != Registration::TooManyFromAddress;
        if (keep && !c->exec("COMMIT")) {
            outcome = c->error("committing a registration");
            c->exec("ROLLBACK");
        } else if (!keep) {
            c->exec("ROLLBACK");
        }
        return outcome;
    }

    // An unknown token is an answer and not an error: it gives a default TokenOwner. The column is
    // UNIQUE, so at most one row can match.
    StoreResult<TokenOwner> ownerOfToken(const std::string& tokenHash) override {
        auto c = pool.borrow();
        if (auto e = c->ready()) return *e;
        auto r = c->run(kOwnerOfToken, {tokenHash});
        if (!ok(r)) return c->error("finding a token");
        if (PQntuples(r.get()) == 0) return TokenOwner{};
        return TokenOwner{true, text(r, 0, 0).value_or("")};
    }

    std::variant<Document, Refusal, StoreError> update(const std::string& deviceId, const Patch& patch, int64_t nowMs,
                                                       const PlayBounds& bounds) override {
        auto c = pool.borrow();
        if (auto e = c->ready()) return *e;
        if (!c->exec("BEGIN")) return c->error("starting an update");
        auto outcome = updateInTransaction(*c, deviceId, patch, nowMs, bounds);
        // Only a changed document is committed. A refusal rolls back as an error does, which also
        // releases the row lock taken by the read.
        if (std::holds_alternative<Document>(outcome)) {
            if (!c->exec("COMMIT")) {
                outcome = c->error("committing an update");
                c->exec("ROLLBACK");
            }
        } else {
            c->exec("ROLLBACK");
        }
        return outcome;
    }

    // Returns at most limit rows, best first, and an empty list when no document is complete and
    // visible.
    StoreResult<std::vector<RankedDocument>> ranking(RankingField field, int limit) override {
        auto c = pool.borrow();
        if (auto e = c->ready()) return *e;
        auto r = c->run(field == RankingField::Score ? kRankByScore : kRankByWave, {std::to_string(limit)});
        if (!ok(r)) return c->error("reading a ranking");
        std::vector<RankedDocument> rows;
        for (int i = 0; i < PQntuples(r.get()); ++i) {
            rows.push_back(RankedDocument{text(r, i, 0).value_or(""), documentFrom(r, i, 1)});
        }
        return rows;
    }

    // True when at least one document matched, even if it was already hidden; false when none did.
    StoreResult<bool> hide(const std::string& id) override {
        auto c = pool.borrow();
        if (auto e = c->ready()) return *e;
        if (!c->exec("BEGIN")) return c->error("starting to hide");
        auto outcome = hideInTransaction(*c, id);
        // The COMMIT is sent only if the transaction's own work succeeded, so the branch below has
        // two causes. The step's own error is kept when there is one, and otherwise the commit's
        // is reported.
        if (!std::holds_alternative<bool>(outcome) || !c->exec("COMMIT")) {
            const StoreError e = std::holds_alternative<StoreError>(outcome) ? std::get<StoreError>(outcome)
                                                                            : c->error("committing a hide");
            c->exec("ROLLBACK");
            return e;
        }
        return outcome;
    }

    StoreResult<PlayerRank> rank(const std::string& deviceId) override {
        auto c = pool.borrow();
        if (auto e = c->ready()) return *e;
        // No transaction of its own: only the device itself changes its
        // document, so the counts read a moment after it are the place of
        // the same values a moment later, and two round trips fewer.
        return rankOf(*c, deviceId);
    }

    // Takes one token from the bucket named by key. Returns 0 when the request may go on,
    // otherwise the whole seconds to wait until a token is there.
    StoreResult<int> take(const std::string& key, const Allowance& allowance) override {
        auto c = pool.borrow();
        if (auto e = c->ready()) return *e;
        const auto now = std::chrono::steady_clock::now().time_since_epoch().count();
        auto last = lastSweep_.load();
        // Of several threads that read the same last time, only one wins the exchange and sweeps;
        // the others go straight on to their own request. The interval is kept per process, so
        // each instance sweeps on its own schedule.
        if (now - last > std::chrono::steady_clock::duration(kSweepEvery).count() &&
            lastSweep_.compare_exchange_strong(last, now)) {
            if (!ok(c->run(kForgetFull, {}))) return c->error("forgetting full buckets");
        }
        auto r = c->run(kTake, {key, floatText(allowance.burst), floatText(allowance.perSecond)});
        if (!ok(r) || PQntuples(r.get()) != 1) return c->error("counting a request");
        if (std::string_view(PQgetvalue(r.get(), 0, 0)) == "t") return 0;
        const double tokens = std::strtod(PQgetvalue(r.get(), 0, 1), nullptr);
        // A refused request leaves its refilled tokens in the row: 0.25 tokens at 0.5 per second
        // lack 0.75, which takes 1.5 seconds and is rounded up to 2. Rounding down would invite a
        // retry that is refused again. perSecond must be above zero; the command line allows no
        // less than 0.001, which limits the wait to 1000 seconds.
        return std::max(1, static_cast<int>(std::ceil((1.0 - tokens) / allowance.perSecond)));
    }

private:
    // In steady-clock ticks, so setting the system's time does not disturb the sweeps. Atomic
    // because request threads share it without a lock.
    std::atomic<std::chrono::steady_clock::rep> lastSweep_{0};

    // A document with the two facts that decide whether and where it is counted: hidden keeps it
    // out of the rankings, and seq breaks ties.
    struct Stored {
        Document document;
        bool hidden;
        int64_t seq;
    };

    // Each document of a statement whose columns 0..3 are the document's,
    // then `hidden` and `seq` at `hiddenAt` and `hiddenAt` + 1.
    static std::vector<Stored> rows(const ResultPtr& r, int hiddenAt) {
        std::vector<Stored> out;
        for (int i = 0; i < PQntuples(r.get()); ++i) {
            out.push_back(Stored{documentFrom(r, i, 0), std::string_view(PQgetvalue(r.get(), i, hiddenAt)) == "t",
                                 std::stoll(PQgetvalue(r.get(), i, hiddenAt + 1))});
        }
        return out;
    }
    // The changes as the four arrays the counting statements take.
    static std::vector<std::optional<std::string>> countArrays(const std::vector<CountChange>& changes) {
        // Position i of the four arrays together describes change i, and unnest pairs them up
        // again. A change of +1 at field 0, level 0, bucket 1 and one of -1 at field 1, level 2,
        // bucket 12 become {0,1}, {0,2}, {1,12} and {1,-1}. Without changes each array is {},
        // which unnests to no rows.
        std::string fields = "{", levels = "{", buckets = "{", deltas = "{";
        for (const CountChange& change : changes) {
            // The four strings grow together, so the length of one tells whether this is the first
            // element.
            const char* comma = fields.size() > 1 ? "," : "";
            fields += comma + std::to_string(change.field);
            levels += comma + std::to_string(change.level);
            buckets += comma + std::to_string(change.bucket);
            deltas += comma + std::to_string(change.delta);
        }
        return {fields + "}", levels + "}", buckets + "}", deltas + "}"};
    }

    // Expects sorted changes and a transaction that already holds the documents' rows; both keep
    // the lock order the same for all writers. An empty list costs no round trip.
    static std::optional<StoreError> applyCounts(Connection& c, const std::vector<CountChange>& changes) {
        if (changes.empty()) return std::nullopt;
        if (!ok(c.run(kCountChanges, countArrays(changes)))) return c.error("counting a ranking");
        return std::nullopt;
    }

    static StoreResult<PlayerRank> rankOf(Connection& c, const std::string& deviceId) {
        auto r = c.run(kSelectForRank, {deviceId});
        if (!ok(r)) return c.error("reading a document");
        const auto found = rows(r, 4);
        // An unknown device gets a default PlayerRank, whereas a known one that is hidden or
        // incomplete gets true with no places.
        if (found.empty()) return PlayerRank{};
        const Stored& d = found.front();
        const auto kills = rankKey(d.document, d.hidden, d.seq, RankingField::Score);
        const auto waves = rankKey(d.document, d.hidden, d.seq, RankingField::MaxWave);
        // Both rankings hold the same documents: ranked in both or in neither.
        if (!kills || !waves) return PlayerRank{true, std::nullopt, std::nullopt};
        std::vector<std::optional<std::string>> params;
        // The order of the pushes is the numbering in kAhead: four from/to pairs, the value, the
        // start of the tail and the seq make 11 parameters, first for kills as $1 to $11 and then
        // for waves as $12 to $22.
        for (const RankKey& k : {*kills, *waves}) {
            const RankRanges g = rankRanges(k);
            for (int level = 0; level < kRankLevels; ++level) {
                params.push_back(std::to_string(g.from[level]));
                params.push_back(std::to_string(g.to[level]));
            }
            params.push_back(std::to_string(k.value));
            params.push_back(std::to_string(g.tailFrom));
            // The tail ends before the device's own seq, so it does not count itself.
            params.push_back(std::to_string(k.seq));
        }
        auto a = c.run(kAhead, params);
        if (!ok(a) || PQntuples(a.get()) != 1) return c.error("reading a rank");
        // The query counts the documents ahead, so nobody ahead means place 1.
        return PlayerRank{true, 1 + std::stoll(PQgetvalue(a.get(), 0, 0)), 1 + std::stoll(PQgetvalue(a.get(), 0, 1))};
    }

    // Reads the documents before hiding them, because the count changes depend on the flag as it
    // was. The rows stay locked in between, so no update can alter the values that are being taken
    // out of the counts.
    static StoreResult<bool> hideInTransaction(Connection& c, const std::string& id) {
        auto r = c.run(kSelectToHide, {id});
        if (!ok(r)) return c.error("reading a document");
        const auto found = rows(r, 4);
        if (!ok(c.run(kHide, {id}))) return c.error("hiding");
        std::vector<CountChange> changes;
        for (const Stored& d : found) {
            // Same document on both sides, with only the flag going to true.
            const auto more = countChanges(d.document, d.hidden, d.document, true, d.seq);
            changes.insert(changes.end(), more.begin(), more.end());
        }
        // Changes of several documents were appended one after another, so the common order in
        // which bucket rows are locked has to be restored.
        std::sort(changes.begin(), changes.end());
        if (auto e = applyCounts(c, changes)) return *e;
        return !found.empty();
    }


private:
    // The order of the steps matters: forgetting comes first, so that an id whose unused
    // registration has expired can register anew, and the check for a known id comes before
    // counting.
    static StoreResult<Registration> registerInTransaction(Connection& c, const NewDevice& d) {
        const std::string today = std::to_string(d.nowMs / kMillisPerDay);
        if (!ok(c.run(kForgetUnused, {std::to_string(d.forgetUnusedBeforeMs)})) ||
            !ok(c.run(kForgetOldDays, {today}))) {
            return c.error("forgetting unused registrations");
        }
        auto known = c.run(kIsRegistered, {d.deviceId});
        if (!ok(known)) return c.error("registering");
        if (PQntuples(known.get()) > 0) return Registration::AlreadyRegistered;
        auto counted = c.run(kCountRegistration, {d.addressKey, today});
        if (!ok(counted) || PQntuples(counted.get()) != 1) return c.error("counting registrations");
        // The count already includes this attempt: with a limit of 3 the third registration reads
        // 3 and passes, and the fourth reads 4 and is refused.
        if (std::stoll(PQgetvalue(counted.get(), 0, 0)) > d.perAddressPerDay) return Registration::TooManyFromAddress;
        auto r = c.run(kRegister, {d.deviceId, d.publicId, d.tokenHash, std::to_string(d.nowMs)});
        if (!ok(r)) return c.error("registering");
        // Another instance registered the same id a moment ago.
        if (std::string(PQcmdTuples(r.get())) != "1") return Registration::AlreadyRegistered;
        return Registration::Created;
    }

    static std::variant<Document, Refusal, StoreError> updateInTransaction(Connection& c, const std::string& deviceId,
                                                                           const Patch& patch, int64_t nowMs,
                                                                           const PlayBounds& bounds) {
        // Locks the row for the rest of the transaction. Columns 0 to 3 are the document, followed
        // by registered_at, last_update_at, hidden and seq.
        auto r = c.run(kSelectDocument, {deviceId});
        if (!ok(r)) return c.error("reading a document");
        if (PQntuples(r.get()) == 0) return Refusal{404, "no such document"};
        const Document stored = documentFrom(r, 0, 0);
        const bool hidden = std::string_view(PQgetvalue(r.get(), 0, 6)) == "t";
        const int64_t seq = std::stoll(PQgetvalue(r.get(), 0, 7));
        // A NULL last_update_at means that no update was accepted yet; it stays empty instead of
        // becoming time 0, which the migration gave to older documents.
        const Timeline time{std::stoll(PQgetvalue(r.get(), 0, 4)),
                            PQgetisnull(r.get(), 0, 5) ? std::nullopt
                                                       : std::optional<int64_t>(std::stoll(PQgetvalue(r.get(), 0, 5))),
                            nowMs};
        // The check runs against values that cannot change before the write, because the row is
        // locked.
        if (auto refusal = checkAgainstStored(stored, patch, time, bounds)) return *refusal;
        const Document after = merged(stored, patch);
        // Parameters $1 to $6 in the statement's order, with the four count arrays following as $7
        // to $10. The merged document is written whole, so what the patch leaves out is written
        // back as it was stored.
        std::vector<std::optional<std::string>> params = {deviceId, after.nick, after.country, numberText(after.score),
                                                          numberText(after.maxWave), std::to_string(nowMs)};
        // An update does not change the hidden flag, so the old one stands on both sides. When no
        // count changes, the arrays are empty and the INSERT adds nothing, but PostgreSQL still
        // carries out the UPDATE in the WITH clause.
        for (auto& array : countArrays(countChanges(stored, hidden, after, hidden, seq))) params.push_back(array);
        if (!ok(c.run(kUpdateAndCount, params))) return c.error("updating a document");
        return after;
    }
};

}  // namespace

// Opens at least one connection, even if asked for none. If one of them cannot be opened or
// prepared, the whole call fails, and the connections made so far are closed along with the store.
std::variant<std::unique_ptr<Store>, StoreError> openPostgresStore(const std::string& url, int connections) {
    auto store = std::make_unique<PostgresStore>();
    for (int i = 0; i < std::max(1, connections); ++i) {
        auto c = std::make_unique<Connection>(PQconnectdb(url.c_str()));
        if (PQstatus(c->raw()) != CONNECTION_OK) return c->error("connecting to PostgreSQL");
        // The notices (a table that already exists, ...) are not ours to print.
        PQsetNoticeProcessor(c->raw(), [](void*, const char*) {}, nullptr);
        // Once is enough, and it has to come before ready(): PostgreSQL refuses to prepare a
        // statement that names a table which does not exist yet.
        if (i == 0) {
            if (auto e = migrate(*c)) return *e;
        }
        // Preparing at the start makes a statement that does not fit the schema stop the server
        // from opening, rather than fail a player's request later.
        if (auto e = c->ready()) return *e;
        store->pool.add(std::move(c));
    }
    return std::unique_ptr<Store>(std::move(store));
}

}  // namespace server
