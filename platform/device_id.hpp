#pragma once
// An anonymous id for this install, so analytics can tell players apart
// without knowing who they are.

#include <filesystem>
#include <string>

namespace platform {

// Returns the random UUID v4 (lower-case, 8-4-4-4-12) kept in
// dataDir/device_id, creating dataDir and the id on first use; copies of the
// game starting at once on a fresh folder all get the same one. A regular
// file that was read and does not hold such an id is replaced, with an error
// line. One that cannot be read (permissions, not a regular file) is left as
// it is and a new id serves this run only, with an error line; so does a new
// id that cannot be saved. Never waits on the file (a FIFO returns at once).
[[nodiscard]] std::string loadOrCreateDeviceId(const std::filesystem::path& dataDir);

}  // namespace platform
