#pragma once
// The one way platform code reports a problem: a single "error: ..." line on
// std::cerr, whatever the message holds.

#include <string_view>

namespace platform {

// Line breaks and other control characters become spaces, so a key, path or
// SQLite report spanning lines still gives one line; very long messages are cut.
void logError(std::string_view message);

}  // namespace platform
