#pragma once
// Random UUIDs (version 4, lower-case 8-4-4-4-12) from the system's entropy:
// the device id kept for an install, and the analytics session id of one run.

#include <string>

namespace platform {

[[nodiscard]] std::string randomUuid();

}  // namespace platform
