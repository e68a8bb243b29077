#include "base/log.hpp"

#include <iostream>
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
    std::string out = level == Level::Error ? "error: " : "debug: ";
    out += line;
    out += '\n';
    std::cerr << out << std::flush;
}

}  // namespace base
