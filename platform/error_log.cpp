#include "platform/error_log.hpp"

#include <string>

#include "base/log.hpp"

namespace platform {

namespace {
// Enough for any path and reason; a 100 KB key should not flood the log.
constexpr size_t kMaxMessageBytes = 2000;
}  // namespace

void logError(std::string_view message) {
    std::string line;
    const bool cut = message.size() > kMaxMessageBytes;
    for (char c : message.substr(0, kMaxMessageBytes)) {
        const auto u = static_cast<unsigned char>(c);
        line += (u < 0x20 || u == 0x7f) ? ' ' : c;
    }
    if (cut) line += "...";
    base::log(base::Level::Error, line);
}

}  // namespace platform
