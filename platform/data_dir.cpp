#include "platform/data_dir.hpp"

#include <cstdlib>
#include <string>

namespace platform {

std::filesystem::path defaultDataDir() {
    // The XDG rules say a relative value is to be ignored, not resolved.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) {
        std::filesystem::path p(xdg);
        if (p.is_absolute()) return p / "grisk";
    }
    if (const char* home = std::getenv("HOME"); home && *home) {
        return std::filesystem::path(home) / ".local" / "share" / "grisk";
    }
    return std::filesystem::path(".") / "grisk-data";
}

}  // namespace platform
