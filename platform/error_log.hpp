#pragma once
// The one way platform code reports a problem: a single error line through
// the shared log sink (standard error unless the host or a test swaps it).

#include <string_view>

namespace platform {

// Line breaks and other control characters become spaces, so a key, path or
// SQLite report spanning lines still gives one line; very long messages are cut.
void logError(std::string_view message);

}  // namespace platform
