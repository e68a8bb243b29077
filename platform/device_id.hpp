#pragma once
// An anonymous id for this install, so analytics can tell players apart
// without knowing who they are.

#include <filesystem>
#include <string>

namespace platform {

// Returns the random UUID v4 (lower-case, 8-4-4-4-12) kept in
// dataDir/device_id, creating dataDir and the id on first use. A file that
// does not hold such an id is replaced, with an error line. If the id cannot
// be saved, the new one is still returned, with an error line.
[[nodiscard]] std::string loadOrCreateDeviceId(const std::filesystem::path& dataDir);

}  // namespace platform
