#include "base/log.hpp"

#include <algorithm>
#include <iostream>
#include <string_view>
#include <mutex>

namespace base {

namespace {

struct SinkSlot {
    // Recursive: a sink that itself logs (or swaps the sink) on the same
    // thread must not dead-lock; other threads still wait their turn.
    std::recursive_mutex mutex;
    Sink sink = writeToStandardError;
};

SinkSlot& slot() {
    static SinkSlot s;
    return s;
}

}  // namespace

void log(Level level, const std::string& line) {
    SinkSlot& s = slot();
    std::lock_guard lock(s.mutex);
    // A copy, so a sink that replaces the sink while it runs still finishes.
    const Sink sink = s.sink;
    if (sink) sink(level, line);
}

Sink setSink(Sink sink) {
    SinkSlot& s = slot();
    std::lock_guard lock(s.mutex);
    Sink old = std::move(s.sink);
    s.sink = std::move(sink);
    return old;
}

void writeToStandardError(Level level, const std::string& line) {
    // One write per line, so lines of two threads never mix; a line that fits
    // is put together on the stack, so a game that logs as it plays leaves
    // the heap alone.
    const std::string_view prefix = level == Level::Error ? "error: " : "debug: ";
    char buffer[512];
    if (prefix.size() + line.size() + 1 <= sizeof buffer) {
        char* end = std::copy(prefix.begin(), prefix.end(), buffer);
        end = std::copy(line.begin(), line.end(), end);
        *end++ = '\n';
        std::cerr.write(buffer, end - buffer);
        std::cerr.flush();
        return;
    }
    std::string out(prefix);
    out += line;
    out += '\n';
    std::cerr << out << std::flush;
}

}  // namespace base
