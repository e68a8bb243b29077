// The store in one SQLite file (WAL): the default, for a single machine.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "server/store.hpp"

namespace server {

[[nodiscard]] std::variant<std::unique_ptr<Store>, StoreError> openSqliteStore(const std::string& file,
                                                                                int connections);

// A consistent copy of the store in `from` written to `to` (SQLite's online
// backup: one read transaction, so writers go on meanwhile). The copy is
// made beside `to` and renamed over it, so `to` is never half written.
[[nodiscard]] std::optional<StoreError> backupSqliteStore(const std::string& from, const std::string& to);

}  // namespace server
