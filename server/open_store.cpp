/*
 * Picks the backend by the prefix of db: a PostgreSQL URL goes to that store, anything else names
 * a SQLite file.
 */
#include "server/store.hpp"

#include "server/postgres_store.hpp"
#include "server/sqlite_store.hpp"

namespace server {

std::variant<std::unique_ptr<Store>, StoreError> openStore(const std::string& db, int connections) {
    if (db.starts_with("postgresql://") || db.starts_with("postgres://")) return openPostgresStore(db, connections);
    return openSqliteStore(db, connections);
}

}  // namespace server
