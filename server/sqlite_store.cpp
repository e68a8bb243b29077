#include "server/sqlite_store.hpp"

#include <sqlite3.h>

#include <filesystem>
#include <map>
#include <optional>

#include "server/connection_pool.hpp"
#include "server/rank_counts.hpp"
#include "server/rate_limiter.hpp"
#include "server/validation.hpp"

namespace server {
namespace {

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
    // How many ranked documents each bucket of a ranking holds (see
    // rank_counts.hpp), made from the documents already there.
    "CREATE TABLE rank_counts(field INTEGER NOT NULL, level INTEGER NOT NULL, bucket INTEGER NOT NULL, "
    "n INTEGER NOT NULL, PRIMARY KEY(field, level, bucket)) STRICT, WITHOUT ROWID;"
    "INSERT INTO rank_counts SELECT 0, 0, score >> 16, count(*) FROM users WHERE hidden = 0 AND score IS NOT NULL "
    "GROUP BY 3;"
    "INSERT INTO rank_counts SELECT 0, 1, score >> 8, count(*) FROM users WHERE hidden = 0 AND score IS NOT NULL "
    "GROUP BY 3;"
    "INSERT INTO rank_counts SELECT 0, 2, score, count(*) FROM users WHERE hidden = 0 AND score IS NOT NULL GROUP BY 3;"
    "INSERT INTO rank_counts SELECT 0, 3, (score << 32) | (seq / 1024), count(*) FROM users "
    "WHERE hidden = 0 AND score IS NOT NULL GROUP BY 3;"
    "INSERT INTO rank_counts SELECT 1, 0, max_wave >> 16, count(*) FROM users "
    "WHERE hidden = 0 AND max_wave IS NOT NULL GROUP BY 3;"
    "INSERT INTO rank_counts SELECT 1, 1, max_wave >> 8, count(*) FROM users "
    "WHERE hidden = 0 AND max_wave IS NOT NULL GROUP BY 3;"
    "INSERT INTO rank_counts SELECT 1, 2, max_wave, count(*) FROM users "
    "WHERE hidden = 0 AND max_wave IS NOT NULL GROUP BY 3;"
    "INSERT INTO rank_counts SELECT 1, 3, (max_wave << 32) | (seq / 1024), count(*) FROM users "
    "WHERE hidden = 0 AND max_wave IS NOT NULL GROUP BY 3;",
};
constexpr int kSchemaVersion = static_cast<int>(std::size(kMigrations));

constexpr const char* kRegister =
    "INSERT INTO users(id, public_id, token_hash) VALUES(?1, ?2, ?3) ON CONFLICT DO NOTHING";
constexpr const char* kOwnerOfToken = "SELECT id FROM users WHERE token_hash = ?1";
constexpr const char* kSelectDocument = "SELECT nick, country, score, max_wave, hidden, seq FROM users WHERE id = ?1";
constexpr const char* kCountChange =
    "INSERT INTO rank_counts(field, level, bucket, n) VALUES(?1, ?2, ?3, ?4) "
    "ON CONFLICT DO UPDATE SET n = n + excluded.n";
constexpr const char* kBucketSum =
    "SELECT coalesce(sum(n), 0) FROM rank_counts WHERE field = ?1 AND level = ?2 AND bucket >= ?3 AND bucket < ?4";
constexpr const char* kScoreTail =
    "SELECT count(*) FROM users WHERE hidden = 0 AND score = ?1 AND seq >= ?2 AND seq < ?3";
constexpr const char* kWaveTail =
    "SELECT count(*) FROM users WHERE hidden = 0 AND max_wave = ?1 AND seq >= ?2 AND seq < ?3";
constexpr const char* kUpdateDocument =
    "UPDATE users SET nick = ?2, country = ?3, score = ?4, max_wave = ?5 WHERE id = ?1";
constexpr const char* kRankByScore =
    "SELECT public_id, nick, country, score, max_wave FROM users "
    "WHERE hidden = 0 AND score IS NOT NULL ORDER BY score DESC, seq LIMIT ?1";
constexpr const char* kRankByWave =
    "SELECT public_id, nick, country, score, max_wave FROM users "
    "WHERE hidden = 0 AND max_wave IS NOT NULL ORDER BY max_wave DESC, seq LIMIT ?1";
constexpr const char* kHide = "UPDATE users SET hidden = 1 WHERE id = ?1";

// Several service threads write the one file; a writer waits this long for
// another's transaction before the request fails.
constexpr int kBusyTimeoutMillis = 5000;

class Connection {
public:
    explicit Connection(sqlite3* db) : db_(db) {}
    ~Connection() {
        for (auto& [sql, stmt] : statements_) sqlite3_finalize(stmt);
        sqlite3_close_v2(db_);
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    sqlite3* db() { return db_; }

    // The statement for one of the SQL constants above, prepared once.
    sqlite3_stmt* statement(const char* sql) {
        auto& stmt = statements_[sql];
        if (!stmt) sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr);
        if (stmt) {
            sqlite3_reset(stmt);
            sqlite3_clear_bindings(stmt);
        }
        return stmt;
    }

    StoreError error(const char* step) { return StoreError{std::string(step) + ": " + sqlite3_errmsg(db_)}; }

    bool exec(const char* sql) { return sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }

private:
    sqlite3* db_;
    std::map<const char*, sqlite3_stmt*> statements_;
};

void bindText(sqlite3_stmt* s, int at, const std::optional<std::string>& v) {
    if (v) {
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
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, at));
    return std::string(text, static_cast<size_t>(sqlite3_column_bytes(s, at)));
}

std::optional<int32_t> columnInt(sqlite3_stmt* s, int at) {
    if (sqlite3_column_type(s, at) == SQLITE_NULL) return std::nullopt;
    return static_cast<int32_t>(sqlite3_column_int64(s, at));
}

Document documentFrom(sqlite3_stmt* s, int first) {
    return Document{columnText(s, first), columnText(s, first + 1), columnInt(s, first + 2), columnInt(s, first + 3)};
}

std::optional<StoreError> migrate(Connection& c) {
    if (!c.exec("BEGIN IMMEDIATE")) return c.error("starting the migration");
    int version = 0;
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(c.db(), "PRAGMA user_version", -1, &s, nullptr) == SQLITE_OK && sqlite3_step(s) == SQLITE_ROW) {
        version = sqlite3_column_int(s, 0);
    }
    sqlite3_finalize(s);
    if (version > kSchemaVersion) {
        c.exec("ROLLBACK");
        return StoreError{"the store's schema version " + std::to_string(version) + " is newer than this server's " +
                          std::to_string(kSchemaVersion)};
    }
    for (int step = version; step < kSchemaVersion; ++step) {
        const std::string setVersion = "PRAGMA user_version = " + std::to_string(step + 1);
        if (!c.exec(kMigrations[step]) || !c.exec(setVersion.c_str())) {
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

class SqliteStore final : public Store {
public:
    ConnectionPool<Connection> pool;

    StoreResult<Registration> registerDevice(const std::string& deviceId, const std::string& publicId,
                                             const std::string& tokenHash) override {
        auto c = pool.borrow();
        sqlite3_stmt* s = c->statement(kRegister);
        if (!s) return c->error("registering");
        bindText(s, 1, deviceId);
        bindText(s, 2, publicId);
        bindText(s, 3, tokenHash);
        if (sqlite3_step(s) != SQLITE_DONE) return c->error("registering");
        return sqlite3_changes(c->db()) == 1 ? Registration::Created : Registration::AlreadyRegistered;
    }

    StoreResult<TokenOwner> ownerOfToken(const std::string& tokenHash) override {
        auto c = pool.borrow();
        sqlite3_stmt* s = c->statement(kOwnerOfToken);
        if (!s) return c->error("finding a token");
        bindText(s, 1, tokenHash);
        const int rc = sqlite3_step(s);
        if (rc == SQLITE_DONE) return TokenOwner{};
        if (rc != SQLITE_ROW) return c->error("finding a token");
        TokenOwner owner{true, columnText(s, 0).value_or("")};
        sqlite3_reset(s);  // a stepped statement would keep its read transaction open
        return owner;
    }

    std::variant<Document, Refusal, StoreError> update(const std::string& deviceId, const Patch& patch) override {
        auto c = pool.borrow();
        // IMMEDIATE takes the write lock before the read, so no other writer
        // can change the document between the check and the write.
        if (!c->exec("BEGIN IMMEDIATE")) return c->error("starting an update");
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
        sqlite3_stmt* s = c->statement(field == RankingField::Score ? kRankByScore : kRankByWave);
        if (!s) return c->error("reading a ranking");
        sqlite3_bind_int(s, 1, limit);
        std::vector<RankedDocument> rows;
        int rc;
        while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
            rows.push_back(RankedDocument{columnText(s, 0).value_or(""), documentFrom(s, 1)});
        }
        if (rc != SQLITE_DONE) return c->error("reading a ranking");
        return rows;
    }

    // One process serves a SQLite file, so its memory is the whole service's.
    StoreResult<int> take(const std::string& key, const Allowance& allowance) override {
        return limiter_.take(key, allowance.burst, allowance.perSecond);
    }

    StoreResult<bool> hide(const std::string& deviceId) override {
        auto c = pool.borrow();
        if (!c->exec("BEGIN IMMEDIATE")) return c->error("starting to hide");
        const auto outcome = hideInTransaction(*c, deviceId);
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
        // One read transaction: the counts and the document agree.
        if (!c->exec("BEGIN")) return c->error("starting a rank");
        auto outcome = rankInTransaction(*c, deviceId);
        c->exec("COMMIT");
        return outcome;
    }

private:
    RateLimiter limiter_;

    struct Stored {
        Document document;
        bool hidden;
        int64_t seq;
    };

    // The stored document, nothing when there is none, or a failure.
    static std::variant<Stored, std::monostate, StoreError> select(Connection& c, const std::string& deviceId) {
        sqlite3_stmt* s = c.statement(kSelectDocument);
        if (!s) return c.error("reading a document");
        bindText(s, 1, deviceId);
        const int rc = sqlite3_step(s);
        if (rc == SQLITE_DONE) return std::monostate{};
        if (rc != SQLITE_ROW) return c.error("reading a document");
        Stored stored{documentFrom(s, 0), sqlite3_column_int(s, 4) != 0, sqlite3_column_int64(s, 5)};
        sqlite3_reset(s);
        return stored;
    }

    static std::optional<StoreError> applyCounts(Connection& c, const std::vector<CountChange>& changes) {
        for (const CountChange& change : changes) {
            sqlite3_stmt* s = c.statement(kCountChange);
            if (!s) return c.error("counting a ranking");
            sqlite3_bind_int(s, 1, change.field);
            sqlite3_bind_int(s, 2, change.level);
            sqlite3_bind_int64(s, 3, change.bucket);
            sqlite3_bind_int(s, 4, change.delta);
            if (sqlite3_step(s) != SQLITE_DONE) return c.error("counting a ranking");
        }
        return std::nullopt;
    }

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

    static StoreResult<int64_t> placeOf(Connection& c, RankingField field, const RankKey& k) {
        const RankRanges r = rankRanges(k);
        int64_t ahead = 0;
        for (int level = 0; level < kRankLevels; ++level) {
            auto n = single(c, kBucketSum, {fieldNumber(field), level, r.from[level], r.to[level]});
            if (auto* e = std::get_if<StoreError>(&n)) return *e;
            ahead += std::get<int64_t>(n);
        }
        auto tail = single(c, field == RankingField::Score ? kScoreTail : kWaveTail, {k.value, r.tailFrom, k.seq});
        if (auto* e = std::get_if<StoreError>(&tail)) return *e;
        return 1 + ahead + std::get<int64_t>(tail);
    }

    static StoreResult<PlayerRank> rankInTransaction(Connection& c, const std::string& deviceId) {
        auto found = select(c, deviceId);
        if (auto* e = std::get_if<StoreError>(&found)) return *e;
        if (std::holds_alternative<std::monostate>(found)) return PlayerRank{};
        const Stored& stored = std::get<Stored>(found);
        PlayerRank out{true, std::nullopt, std::nullopt};
        for (RankingField f : {RankingField::Score, RankingField::MaxWave}) {
            const auto key = rankKey(stored.document, stored.hidden, stored.seq, f);
            if (!key) continue;
            auto place = placeOf(c, f, *key);
            if (auto* e = std::get_if<StoreError>(&place)) return *e;
            (f == RankingField::Score ? out.score : out.maxWave) = std::get<int64_t>(place);
        }
        return out;
    }

    static StoreResult<bool> hideInTransaction(Connection& c, const std::string& deviceId) {
        auto found = select(c, deviceId);
        if (auto* e = std::get_if<StoreError>(&found)) return *e;
        if (std::holds_alternative<std::monostate>(found)) return false;
        const Stored& stored = std::get<Stored>(found);
        sqlite3_stmt* s = c.statement(kHide);
        if (!s) return c.error("hiding");
        bindText(s, 1, deviceId);
        if (sqlite3_step(s) != SQLITE_DONE) return c.error("hiding");
        if (auto e = applyCounts(c, countChanges(stored.document, stored.hidden, stored.document, true, stored.seq))) {
            return *e;
        }
        return true;
    }

    static std::variant<Document, Refusal, StoreError> updateInTransaction(Connection& c, const std::string& deviceId,
                                                                           const Patch& patch) {
        auto found = select(c, deviceId);
        if (auto* e = std::get_if<StoreError>(&found)) return *e;
        if (std::holds_alternative<std::monostate>(found)) return Refusal{404, "no such document"};
        const Document stored = std::get<Stored>(found).document;
        const bool hidden = std::get<Stored>(found).hidden;
        const int64_t seq = std::get<Stored>(found).seq;
        if (auto refusal = checkAgainstStored(stored, patch)) return *refusal;

        const Document after = merged(stored, patch);
        sqlite3_stmt* u = c.statement(kUpdateDocument);
        if (!u) return c.error("updating a document");
        bindText(u, 1, deviceId);
        bindText(u, 2, after.nick);
        bindText(u, 3, after.country);
        bindInt(u, 4, after.score);
        bindInt(u, 5, after.maxWave);
        if (sqlite3_step(u) != SQLITE_DONE) return c.error("updating a document");
        if (auto e = applyCounts(c, countChanges(stored, hidden, after, hidden, seq))) return *e;
        return after;
    }
};

}  // namespace

std::variant<std::unique_ptr<Store>, StoreError> openSqliteStore(const std::string& file, int connections) {
    auto store = std::make_unique<SqliteStore>();
    for (int i = 0; i < std::max(1, connections); ++i) {
        auto c = connect(file);
        if (auto* e = std::get_if<StoreError>(&c)) return *e;
        auto& conn = std::get<std::unique_ptr<Connection>>(c);
        if (i == 0) {
            if (auto e = migrate(*conn)) return *e;
        }
        store->pool.add(std::move(conn));
    }
    return std::unique_ptr<Store>(std::move(store));
}

std::optional<StoreError> backupSqliteStore(const std::string& from, const std::string& to) {
    sqlite3* source = nullptr;
    // Never creates: a mistyped name must not be copied as an empty store.
    if (sqlite3_open_v2(from.c_str(), &source, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        StoreError e{"opening " + from + ": " + sqlite3_errmsg(source)};
        sqlite3_close_v2(source);
        return e;
    }
    sqlite3_busy_timeout(source, kBusyTimeoutMillis);
    const std::string partial = to + ".partial";
    std::error_code ec;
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
            failure = StoreError{"starting the copy: " + std::string(sqlite3_errmsg(target))};
        } else {
            // All pages in one step: one read transaction, one moment's state.
            const int rc = sqlite3_backup_step(b, -1);
            sqlite3_backup_finish(b);
            if (rc != SQLITE_DONE) failure = StoreError{"copying: " + std::string(sqlite3_errstr(rc))};
        }
    }
    sqlite3_close_v2(target);
    sqlite3_close_v2(source);
    if (!failure) {
        std::filesystem::rename(partial, to, ec);
        if (ec) failure = StoreError{"renaming the copy to " + to + ": " + ec.message()};
    }
    if (failure) std::filesystem::remove(partial, ec);
    return failure;
}

}  // namespace server
