#include "platform/sqlite_cloud_documents.hpp"

#include <sqlite3.h>

#include <memory>
#include <optional>
#include <string_view>
#include <system_error>
#include <utility>

#include "platform/error_log.hpp"
#include "platform/sqlite_store_file.hpp"

namespace platform {
namespace fs = std::filesystem;

namespace {

// One row per field, typed as written (STRICT with an ANY column keeps 12.0 a
// double and "12" a text), and one index over (collection, field, value) that
// serves a ranking by any field: the field name is a bound value like
// everything else, so no request ever shapes the SQL text or the schema.
// A table of documents keeps the ones that have no field yet.
constexpr int kSchemaVersion = 1;
constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS cloud_documents("
    "collection TEXT NOT NULL, id TEXT NOT NULL, PRIMARY KEY(collection, id)) STRICT, WITHOUT ROWID;"
    "CREATE TABLE IF NOT EXISTS cloud_fields("
    "collection TEXT NOT NULL, doc_id TEXT NOT NULL, name TEXT NOT NULL, value ANY NOT NULL,"
    "PRIMARY KEY(collection, doc_id, name)) STRICT, WITHOUT ROWID;"
    "CREATE INDEX IF NOT EXISTS cloud_fields_by_value ON cloud_fields(collection, name, value, doc_id);";

constexpr const char* kFindDocument = "SELECT 1 FROM cloud_documents WHERE collection = ?1 AND id = ?2";
constexpr const char* kInsertDocument = "INSERT OR IGNORE INTO cloud_documents(collection, id) VALUES(?1, ?2)";
constexpr const char* kUpsertField =
    "INSERT INTO cloud_fields(collection, doc_id, name, value) VALUES(?1, ?2, ?3, ?4) "
    "ON CONFLICT(collection, doc_id, name) DO UPDATE SET value = excluded.value";
constexpr const char* kDeleteFields = "DELETE FROM cloud_fields WHERE collection = ?1 AND doc_id = ?2";
// Both directions walk the index: the value, then the id break ties.
constexpr const char* kRankDescending =
    "SELECT doc_id FROM cloud_fields WHERE collection = ?1 AND name = ?2 ORDER BY value DESC, doc_id DESC LIMIT ?3";
constexpr const char* kRankAscending =
    "SELECT doc_id FROM cloud_fields WHERE collection = ?1 AND name = ?2 ORDER BY value ASC, doc_id ASC LIMIT ?3";
constexpr const char* kDocumentFields = "SELECT name, value FROM cloud_fields WHERE collection = ?1 AND doc_id = ?2";

// Another copy of the game may hold the file for a moment.
constexpr int kBusyTimeoutMillis = 2000;

// One use of a prepared statement: bindings in, rows out, and reset and
// unbound on the way out of scope, since bound texts point into the caller's strings.
class Use {
public:
    explicit Use(sqlite3_stmt* s) : s_(s) {}
    ~Use() {
        sqlite3_reset(s_);
        sqlite3_clear_bindings(s_);
    }
    Use(const Use&) = delete;
    Use& operator=(const Use&) = delete;

    void text(int i, std::string_view v) {
        keep(sqlite3_bind_text64(s_, i, v.data(), v.size(), SQLITE_STATIC, SQLITE_UTF8));
    }
    void integer(int i, int64_t v) { keep(sqlite3_bind_int64(s_, i, v)); }
    void value(int i, const FieldValue& v) {
        if (const auto* s = std::get_if<std::string>(&v)) return text(i, *s);
        if (const auto* n = std::get_if<int64_t>(&v)) return integer(i, *n);
        keep(sqlite3_bind_double(s_, i, std::get<double>(v)));
    }
    int step() { return bindRc_ == SQLITE_OK ? sqlite3_step(s_) : bindRc_; }

    std::string columnText(int col) const {
        const auto* p = static_cast<const char*>(sqlite3_column_blob(s_, col));
        const int n = sqlite3_column_bytes(s_, col);
        return p ? std::string(p, static_cast<size_t>(n)) : std::string();
    }
    std::optional<FieldValue> columnValue(int col) const {
        switch (sqlite3_column_type(s_, col)) {
            case SQLITE_INTEGER:
                return FieldValue(static_cast<int64_t>(sqlite3_column_int64(s_, col)));
            case SQLITE_FLOAT:
                return FieldValue(sqlite3_column_double(s_, col));
            case SQLITE_TEXT:
                return FieldValue(columnText(col));
            default:
                return std::nullopt;  // a blob another tool put here is no value of ours
        }
    }

private:
    void keep(int rc) {
        if (bindRc_ == SQLITE_OK) bindRc_ = rc;
    }
    sqlite3_stmt* s_;
    int bindRc_ = SQLITE_OK;
};

// Rolls back unless committed, so a request that fails half-way leaves nothing behind.
class Transaction {
public:
    Transaction(sqlite3* db, const char* begin) : db_(db) {
        open_ = sqlite3_exec(db_, begin, nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    ~Transaction() {
        if (open_) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    bool began() const { return open_; }
    // A COMMIT that fails (the file busy, the disk full) leaves the transaction
    // open; it is then rolled back with the rest.
    bool commit() {
        if (sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) return false;
        open_ = false;
        return true;
    }

private:
    sqlite3* db_;
    bool open_ = false;
};

CloudDocuments::Result succeeded() { return {true, {}}; }
CloudDocuments::Result refused(std::string why) { return {false, std::move(why)}; }

}  // namespace

// The worker's connection: created, used and closed on the worker thread only.
struct SqliteCloudDocuments::Connection {
    sqlite3* db = nullptr;
    std::string closedWhy;  // why every request fails, when db is null
    fs::path deferredFile;  // the store to make at the first write, while it is not there
    std::string deferredDevice;

    sqlite3_stmt* findDocument = nullptr;
    sqlite3_stmt* insertDocument = nullptr;
    sqlite3_stmt* upsertField = nullptr;
    sqlite3_stmt* deleteFields = nullptr;
    sqlite3_stmt* rankDescending = nullptr;
    sqlite3_stmt* rankAscending = nullptr;
    sqlite3_stmt* documentFields = nullptr;

    Connection() = default;
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    ~Connection() { close(); }

    void close() {
        for (sqlite3_stmt** s : statements()) {
            sqlite3_finalize(*s);
            *s = nullptr;
        }
        sqlite3_close_v2(db);
        db = nullptr;
    }

    std::vector<sqlite3_stmt**> statements() {
        return {&findDocument,   &insertDocument, &upsertField,   &deleteFields,
                &rankDescending, &rankAscending,  &documentFields};
    }

    std::string failure(const char* step) const { return std::string(step) + ": " + sqlite3_errmsg(db); }
    sqlite_store::Failure failed(const char* step) const {
        return sqlite_store::failureFrom(db, sqlite3_extended_errcode(db), step);
    }

    bool exec(const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }

    // Nothing is written to the file until it has passed the integrity check
    // and read as a store of ours, so one that is damaged can be moved aside
    // exactly as it was, and one from a newer game is left as it is.
    std::optional<sqlite_store::Failure> tryOpen(const fs::path& file, const std::string& deviceId) {
        close();
        const int rc = sqlite3_open_v2(file.string().c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        if (rc != SQLITE_OK) return sqlite_store::failureFrom(db, rc, "opening");
        sqlite3_busy_timeout(db, kBusyTimeoutMillis);
        // Closing must not checkpoint into a file that has not passed the checks.
        sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        if (auto damage = sqlite_store::checkIntegrity(db)) return damage;

        int version = 0;
        {
            sqlite3_stmt* stmt = nullptr;
            int step = sqlite3_prepare_v2(db, "PRAGMA user_version", -1, &stmt, nullptr);
            if (step == SQLITE_OK) step = sqlite3_step(stmt);
            if (step == SQLITE_ROW) version = sqlite3_column_int(stmt, 0);
            sqlite3_finalize(stmt);
            if (step != SQLITE_ROW) return failed("reading the store");
        }
        if (version > kSchemaVersion)
            return sqlite_store::Failure{"written by a newer version of the game (" + std::to_string(version) + ")"};

        // As for the preferences: WAL with synchronous=FULL fsyncs every commit
        // before it is acknowledged, so a saved result survives a power cut and
        // a torn write from a killed process is discarded at the next open.
        if (!exec("PRAGMA journal_mode=WAL")) return failed("switching to WAL");
        if (!exec("PRAGMA synchronous=FULL")) return failed("setting synchronous");

        {
            Transaction t(db, "BEGIN IMMEDIATE");
            if (!t.began()) return failed("starting the schema");
            if (!exec(kSchema)) return failed("creating the tables");
            if (version < kSchemaVersion && !exec(("PRAGMA user_version=" + std::to_string(kSchemaVersion)).c_str()))
                return failed("recording the schema version");
            for (auto [sql, stmt] :
                 {std::pair{kFindDocument, &findDocument}, std::pair{kInsertDocument, &insertDocument},
                  std::pair{kUpsertField, &upsertField}, std::pair{kDeleteFields, &deleteFields},
                  std::pair{kRankDescending, &rankDescending}, std::pair{kRankAscending, &rankAscending},
                  std::pair{kDocumentFields, &documentFields}}) {
                if (sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, stmt, nullptr) != SQLITE_OK) {
                    auto why = failed("preparing statements");
                    // Tables of our names but not our shape: someone else's data.
                    if ((sqlite3_errcode(db) & 0xff) == SQLITE_ERROR) why.unreadable = true;
                    return why;
                }
            }
            if (auto why = checkDocument(kDeviceCollection, deviceId, {})) {
                logError("cloud document store: no document for this device (" + *why + ")");
            } else {
                Use insert(insertDocument);
                insert.text(1, kDeviceCollection);
                insert.text(2, deviceId);
                if (insert.step() != SQLITE_DONE) return failed("creating this device's document");
            }
            if (!t.commit()) return failed("committing the schema");
        }
        sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
        return std::nullopt;
    }

    // A damaged store is moved aside and a fresh one takes over, as for the
    // preferences: the leaderboard then works again from this run on, and the
    // old file is kept for whoever wants to look at it.
    // A store that does not exist yet is made by the first request that
    // writes: a run that only looks at the (empty) rankings leaves no file.
    void openOrDefer(const fs::path& file, const std::string& deviceId) {
        // Anything but "nothing there" (even a folder on the way that cannot be searched) is opened now.
        std::error_code ec;
        if (fs::symlink_status(file, ec).type() != fs::file_type::not_found) return open(file, deviceId);
        deferredFile = file;
        deferredDevice = deviceId;
    }

    // Opens a deferred store for a request that writes; one that reads finds
    // nothing in a store that is not there (unless another copy made it since).
    void openDeferred(bool toWrite) {
        if (deferredFile.empty()) return;
        std::error_code ec;
        if (!toWrite && fs::symlink_status(deferredFile, ec).type() == fs::file_type::not_found) return;
        const fs::path file = std::move(deferredFile);
        deferredFile.clear();
        open(file, deferredDevice);
    }
    bool stillDeferred() const { return !deferredFile.empty(); }

    void open(const fs::path& file, const std::string& deviceId) {
        std::error_code ec;
        if (file.has_parent_path()) fs::create_directories(file.parent_path(), ec);
        const std::string name = "the cloud document store " + file.string();
        if (auto what = sqlite_store::notAFile(file)) {
            // It holds nothing of ours, and no store can be made while it has the name.
            std::string why;
            if (auto aside = sqlite_store::moveAside(file, sqlite_store::SideFiles(file), why)) {
                logError(name + " was " + *what + ", not a store; moved it to " + aside->string() +
                         " and started a fresh one");
            } else {
                closedWhy = name + " is " + *what + ", not a store, and cannot be moved (" + why + ")";
                logError(closedWhy + "; move or delete it to keep the leaderboard; it is not saved this run");
                return;
            }
        }
        const sqlite_store::SideFiles before(file);
        const auto openFile = [&] { return tryOpen(file, deviceId); };
        auto failure = sqlite_store::retryWhileBusy(openFile);
        if (!failure) return;
        if (!failure->unreadable) {
            close();
            closedWhy = name + " cannot be used (" + failure->reason + ")";
            logError(closedWhy + "; the leaderboard is not saved this run");
            return;
        }
        close();
        std::string why;
        const auto aside = sqlite_store::moveAside(file, before, why);
        if (!aside) {
            closedWhy = name + " is damaged (" + failure->reason + ") and could not be moved aside (" + why + ")";
            logError(closedWhy + "; the leaderboard is not saved this run");
            return;
        }
        std::string line = name + " was damaged (" + failure->reason + "); moved it to " + aside->string() +
                           " and started a fresh one";
        if (auto again = sqlite_store::retryWhileBusy(openFile)) {
            close();
            closedWhy = name + " cannot be used (" + again->reason + ")";
            line += ", but it could not be created (" + again->reason + "); the leaderboard is not saved this run";
        }
        logError(line);
    }

    Result update(const std::string& collection, const std::string& id, const Fields& fields) {
        if (auto why = checkUpdate(collection, id, fields)) return refused(*why);
        openDeferred(true);
        if (!db) return refused(closedWhy);
        Transaction t(db, "BEGIN IMMEDIATE");
        if (!t.began()) return refused(failure("starting the update"));
        {
            Use find(findDocument);
            find.text(1, collection);
            find.text(2, id);
            const int rc = find.step();
            if (rc == SQLITE_DONE) return refused("no document " + collection + "/" + quotedForMessage(id));
            if (rc != SQLITE_ROW) return refused(failure("finding the document"));
        }
        for (const auto& [name, value] : fields) {
            Use write(upsertField);
            write.text(1, collection);
            write.text(2, id);
            write.text(3, name);
            write.value(4, value);
            if (write.step() != SQLITE_DONE) return refused(failure("writing a field"));
        }
        if (!t.commit()) return refused(failure("committing the update"));
        return succeeded();
    }

    Result put(const std::string& collection, const std::vector<Document>& documents) {
        for (const Document& d : documents)
            if (auto why = checkDocument(collection, d.id, d.fields)) return refused(*why);
        openDeferred(true);
        if (!db) return refused(closedWhy);
        Transaction t(db, "BEGIN IMMEDIATE");
        if (!t.began()) return refused(failure("starting the write"));
        for (const Document& d : documents) {
            for (sqlite3_stmt* stmt : {insertDocument, deleteFields}) {
                Use use(stmt);
                use.text(1, collection);
                use.text(2, d.id);
                if (use.step() != SQLITE_DONE) return refused(failure("writing a document"));
            }
            for (const auto& [name, value] : d.fields) {
                Use write(upsertField);
                write.text(1, collection);
                write.text(2, d.id);
                write.text(3, name);
                write.value(4, value);
                if (write.step() != SQLITE_DONE) return refused(failure("writing a field"));
            }
        }
        if (!t.commit()) return refused(failure("committing the write"));
        return succeeded();
    }

    QueryResult query(const std::string& collection, const std::string& field, bool descending, int limit) {
        if (auto why = checkQuery(collection, field, limit)) return {false, *why, {}};
        openDeferred(false);
        if (stillDeferred()) return {true, {}, {}};
        if (!db) return {false, closedWhy, {}};
        // One snapshot for the ranking and the documents in it.
        Transaction t(db, "BEGIN");
        if (!t.began()) return {false, failure("starting the query"), {}};
        QueryResult result{true, {}, {}};
        {
            Use rank(descending ? rankDescending : rankAscending);
            rank.text(1, collection);
            rank.text(2, field);
            rank.integer(3, limit);
            int rc;
            while ((rc = rank.step()) == SQLITE_ROW) result.documents.push_back(Document{rank.columnText(0), {}});
            if (rc != SQLITE_DONE) return {false, failure("reading the ranking"), {}};
        }
        for (Document& d : result.documents) {
            Use read(documentFields);
            read.text(1, collection);
            read.text(2, d.id);
            int rc;
            while ((rc = read.step()) == SQLITE_ROW)
                if (auto value = read.columnValue(1)) d.fields.emplace(read.columnText(0), std::move(*value));
            if (rc != SQLITE_DONE) return {false, failure("reading a document"), {}};
        }
        if (!t.commit()) return {false, failure("ending the query"), {}};
        return result;
    }
};

std::unique_ptr<SqliteCloudDocuments> SqliteCloudDocuments::open(const fs::path& file, const std::string& deviceId) {
    return std::unique_ptr<SqliteCloudDocuments>(new SqliteCloudDocuments(file, deviceId));
}

SqliteCloudDocuments::SqliteCloudDocuments(fs::path file, std::string deviceId)
    : worker_([file = std::move(file), deviceId = std::move(deviceId)] {
          auto connection = std::make_unique<Connection>();
          connection->openOrDefer(file, deviceId);
          return connection;
      }) {}

SqliteCloudDocuments::~SqliteCloudDocuments() = default;

void SqliteCloudDocuments::update(const std::string& collection, const std::string& id, Fields fields,
                                  UpdateCallback done) {
    worker_.post([collection, id, fields = std::move(fields), done = std::move(done)](Connection& c) {
        Result r = c.update(collection, id, fields);
        if (done) done(std::move(r));
    });
}

void SqliteCloudDocuments::query(const std::string& collection, const std::string& orderByField, bool descending,
                                 int limit, QueryCallback done) {
    worker_.post([collection, orderByField, descending, limit, done = std::move(done)](Connection& c) {
        QueryResult r = c.query(collection, orderByField, descending, limit);
        if (done) done(std::move(r));
    });
}

void SqliteCloudDocuments::put(const std::string& collection, std::vector<Document> documents, UpdateCallback done) {
    worker_.post([collection, documents = std::move(documents), done = std::move(done)](Connection& c) {
        Result r = c.put(collection, documents);
        if (done) done(std::move(r));
    });
}

void SqliteCloudDocuments::waitUntilIdle() { (void)worker_.waitUntilIdle(); }

}  // namespace platform
