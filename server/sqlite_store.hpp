// The store in one SQLite file (WAL): the default, for a single machine.
#pragma once

#include <memory>
#include <string>
#include <variant>

#include "server/store.hpp"

namespace server {

[[nodiscard]] std::variant<std::unique_ptr<Store>, StoreError> openSqliteStore(const std::string& file,
                                                                                int connections);

}  // namespace server
