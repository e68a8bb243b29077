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
#include "server/validation.hpp"

namespace server {
namespace {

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
    // The rate limits' buckets, shared by every instance. Unlogged: a crash
    // of the database forgets them, which only hands out fresh allowances.
    "CREATE UNLOGGED TABLE allowances("
    "key TEXT PRIMARY KEY, tokens DOUBLE PRECISION NOT NULL, allowed BOOLEAN NOT NULL, "
    "burst DOUBLE PRECISION NOT NULL, per_second DOUBLE PRECISION NOT NULL, at TIMESTAMPTZ NOT NULL);",
};
constexpr int kSchemaVersion = static_cast<int>(std::size(kMigrations));

// Instances that start together over one database must not migrate it
// twice: the migration runs under this transaction-scoped advisory lock.
constexpr const char* kMigrationLock = "SELECT pg_advisory_xact_lock(7242501)";
constexpr const char* kVersionTable = "CREATE TABLE IF NOT EXISTS schema_version(version INTEGER NOT NULL)";
constexpr const char* kReadVersion = "SELECT version FROM schema_version";

struct Statement {
    const char* name;
    const char* sql;
};
constexpr Statement kRegister{"register",
                              "INSERT INTO users(id, public_id, token_hash) VALUES($1, $2, $3) ON CONFLICT DO NOTHING"};
constexpr Statement kOwnerOfToken{"owner_of_token", "SELECT id FROM users WHERE token_hash = $1"};
// FOR UPDATE holds the row until the transaction ends, so a concurrent
// update on another instance cannot slip between the check and the write.
constexpr Statement kSelectDocument{"select_document",
                                    "SELECT nick, country, score, max_wave FROM users WHERE id = $1 FOR UPDATE"};
constexpr Statement kUpdateDocument{
    "update_document", "UPDATE users SET nick = $2, country = $3, score = $4::integer, max_wave = $5::integer WHERE id = $1"};
constexpr Statement kRankByScore{"rank_by_score",
                                 "SELECT public_id, nick, country, score, max_wave FROM users "
                                 "WHERE NOT hidden AND score IS NOT NULL ORDER BY score DESC, seq LIMIT $1::integer"};
constexpr Statement kRankByWave{"rank_by_wave",
                                "SELECT public_id, nick, country, score, max_wave FROM users "
                                "WHERE NOT hidden AND max_wave IS NOT NULL ORDER BY max_wave DESC, seq LIMIT $1::integer"};
constexpr Statement kHide{"hide", "UPDATE users SET hidden = true WHERE id = $1"};
// One statement refills the bucket by the database's clock (the same for
// every instance) and takes a token if one is there; the row lock makes
// concurrent requests from several instances count one after another.
#define GRISK_REFILLED \
    "LEAST(excluded.burst, a.tokens + GREATEST(0, EXTRACT(EPOCH FROM excluded.at - a.at)::float8) * excluded.per_second)"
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
constexpr Statement kForgetFull{
    "forget_full", "DELETE FROM allowances WHERE tokens + EXTRACT(EPOCH FROM now() - at)::float8 * per_second >= burst"};
constexpr Statement kStatements[] = {kRegister,   kOwnerOfToken, kSelectDocument, kUpdateDocument, kRankByScore,
                                     kRankByWave, kHide,         kTake,           kForgetFull};

// How often an instance sweeps the buckets that are full again.
constexpr auto kSweepEvery = std::chrono::seconds(10);

using ResultPtr = std::unique_ptr<PGresult, decltype(&PQclear)>;

class Connection {
public:
    explicit Connection(PGconn* conn) : conn_(conn) {}
    ~Connection() { PQfinish(conn_); }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    StoreError error(const std::string& step) { return StoreError{step + ": " + PQerrorMessage(conn_)}; }

    // A connection the database dropped (a restart, a failover) is opened
    // again, with its statements, before the next request uses it.
    std::optional<StoreError> ready() {
        if (PQstatus(conn_) == CONNECTION_OK && prepared_) return std::nullopt;
        if (PQstatus(conn_) != CONNECTION_OK) {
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
        std::array<const char*, 8> values{};
        size_t n = 0;
        for (const auto& p : params) values[n++] = p ? p->c_str() : nullptr;
        return ResultPtr(PQexecPrepared(conn_, s.name, static_cast<int>(n), values.data(), nullptr, nullptr, 0),
                         &PQclear);
    }

    bool exec(const char* sql) {
        ResultPtr r(PQexec(conn_, sql), &PQclear);
        const auto status = PQresultStatus(r.get());
        return status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK;
    }

    PGconn* raw() { return conn_; }

private:
    PGconn* conn_;
    bool prepared_ = false;
};

bool ok(const ResultPtr& r) {
    const auto status = PQresultStatus(r.get());
    return status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK;
}

std::optional<std::string> text(const ResultPtr& r, int row, int col) {
    if (PQgetisnull(r.get(), row, col)) return std::nullopt;
    return std::string(PQgetvalue(r.get(), row, col), static_cast<size_t>(PQgetlength(r.get(), row, col)));
}

std::optional<int32_t> integer(const ResultPtr& r, int row, int col) {
    if (PQgetisnull(r.get(), row, col)) return std::nullopt;
    return static_cast<int32_t>(std::stol(PQgetvalue(r.get(), row, col)));
}

std::string floatText(double v) {
    char out[40];
    std::snprintf(out, sizeof out, "%.17g", v);
    return out;
}

std::optional<std::string> numberText(const std::optional<int32_t>& v) {
    if (!v) return std::nullopt;
    return std::to_string(*v);
}

Document documentFrom(const ResultPtr& r, int row, int first) {
    return Document{text(r, row, first), text(r, row, first + 1), integer(r, row, first + 2),
                    integer(r, row, first + 3)};
}

std::optional<StoreError> migrate(Connection& c) {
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
    const bool fresh = PQntuples(r.get()) == 0;
    const int version = fresh ? 0 : std::stoi(PQgetvalue(r.get(), 0, 0));
    if (version > kSchemaVersion) {
        c.exec("ROLLBACK");
        return StoreError{"the store's schema version " + std::to_string(version) + " is newer than this server's " +
                          std::to_string(kSchemaVersion)};
    }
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

class PostgresStore final : public Store {
public:
    ConnectionPool<Connection> pool;

    StoreResult<Registration> registerDevice(const std::string& deviceId, const std::string& publicId,
                                             const std::string& tokenHash) override {
        auto c = pool.borrow();
        if (auto e = c->ready()) return *e;
        auto r = c->run(kRegister, {deviceId, publicId, tokenHash});
        if (!ok(r)) return c->error("registering");
        return std::string(PQcmdTuples(r.get())) == "1" ? Registration::Created : Registration::AlreadyRegistered;
    }

    StoreResult<TokenOwner> ownerOfToken(const std::string& tokenHash) override {
        auto c = pool.borrow();
        if (auto e = c->ready()) return *e;
        auto r = c->run(kOwnerOfToken, {tokenHash});
        if (!ok(r)) return c->error("finding a token");
        if (PQntuples(r.get()) == 0) return TokenOwner{};
        return TokenOwner{true, text(r, 0, 0).value_or("")};
    }

    std::variant<Document, Refusal, StoreError> update(const std::string& deviceId, const Patch& patch) override {
        auto c = pool.borrow();
        if (auto e = c->ready()) return *e;
        if (!c->exec("BEGIN")) return c->error("starting an update");
        auto outcome = updateInTransaction(*c, deviceId, patch);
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

    StoreResult<bool> hide(const std::string& deviceId) override {
        auto c = pool.borrow();
        if (auto e = c->ready()) return *e;
        auto r = c->run(kHide, {deviceId});
        if (!ok(r)) return c->error("hiding");
        return std::string(PQcmdTuples(r.get())) == "1";
    }

    StoreResult<int> take(const std::string& key, const Allowance& allowance) override {
        auto c = pool.borrow();
        if (auto e = c->ready()) return *e;
        const auto now = std::chrono::steady_clock::now().time_since_epoch().count();
        auto last = lastSweep_.load();
        if (now - last > std::chrono::steady_clock::duration(kSweepEvery).count() &&
            lastSweep_.compare_exchange_strong(last, now)) {
            if (!ok(c->run(kForgetFull, {}))) return c->error("forgetting full buckets");
        }
        auto r = c->run(kTake, {key, floatText(allowance.burst), floatText(allowance.perSecond)});
        if (!ok(r) || PQntuples(r.get()) != 1) return c->error("counting a request");
        if (std::string_view(PQgetvalue(r.get(), 0, 0)) == "t") return 0;
        const double tokens = std::strtod(PQgetvalue(r.get(), 0, 1), nullptr);
        return std::max(1, static_cast<int>(std::ceil((1.0 - tokens) / allowance.perSecond)));
    }

private:
    std::atomic<std::chrono::steady_clock::rep> lastSweep_{0};

    static std::variant<Document, Refusal, StoreError> updateInTransaction(Connection& c, const std::string& deviceId,
                                                                           const Patch& patch) {
        auto r = c.run(kSelectDocument, {deviceId});
        if (!ok(r)) return c.error("reading a document");
        if (PQntuples(r.get()) == 0) return Refusal{404, "no such document"};
        const Document stored = documentFrom(r, 0, 0);
        if (auto refusal = checkAgainstStored(stored, patch)) return *refusal;
        const Document after = merged(stored, patch);
        auto u = c.run(kUpdateDocument,
                       {deviceId, after.nick, after.country, numberText(after.score), numberText(after.maxWave)});
        if (!ok(u)) return c.error("updating a document");
        return after;
    }
};

}  // namespace

std::variant<std::unique_ptr<Store>, StoreError> openPostgresStore(const std::string& url, int connections) {
    auto store = std::make_unique<PostgresStore>();
    for (int i = 0; i < std::max(1, connections); ++i) {
        auto c = std::make_unique<Connection>(PQconnectdb(url.c_str()));
        if (PQstatus(c->raw()) != CONNECTION_OK) return c->error("connecting to PostgreSQL");
        // The notices (a table that already exists, ...) are not ours to print.
        PQsetNoticeProcessor(c->raw(), [](void*, const char*) {}, nullptr);
        if (i == 0) {
            if (auto e = migrate(*c)) return *e;
        }
        if (auto e = c->ready()) return *e;
        store->pool.add(std::move(c));
    }
    return std::unique_ptr<Store>(std::move(store));
}

}  // namespace server
