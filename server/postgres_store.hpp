// The store in PostgreSQL: for more players than one machine holds, with
// several service instances over one database.
#pragma once

#include <memory>
#include <string>
#include <variant>

#include "server/store.hpp"

namespace server {

[[nodiscard]] std::variant<std::unique_ptr<Store>, StoreError> openPostgresStore(const std::string& url,
                                                                                  int connections);

}  // namespace server
