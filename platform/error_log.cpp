/*
 * Cleans and shortens a message into one log line, and thins out reports that repeat.
 */
#include "platform/error_log.hpp"

#include <string>
#include <utility>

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
        // Unsigned, because the bytes of UTF-8 text can be negative as char and would be blanked
        // like control characters.
        const auto u = static_cast<unsigned char>(c);
        line += (u < 0x20 || u == 0x7f) ? ' ' : c;
    }
    if (cut) line += "...";
    base::log(base::Level::Error, line);
}

RepeatedErrorLog::RepeatedErrorLog(Clock now) : now_(std::move(now)) {
    if (!now_) now_ = [] { return std::chrono::steady_clock::now(); };
}

void RepeatedErrorLog::report(std::string_view message) {
    const auto now = now_();
    // After a line at 0 s, reports at 10 s and 59 s are counted; one at 60 s is logged with "2
    // more".
    if (logged_ && now - lastLine_ < kInterval) {
        ++leftOut_;
        return;
    }
    std::string line(message);
    if (leftOut_ > 0) line += " (and " + std::to_string(leftOut_) + " more like it since the last report)";
    logError(line);
    logged_ = true;
    lastLine_ = now;
    leftOut_ = 0;
}

}  // namespace platform
