// The one place log lines go, below the engine and the platform: both write
// through it, so a program (or a test) decides once where lines end up.
#pragma once

#include <functional>
#include <string>

namespace base {

enum class Level { Info, Error };
using Sink = std::function<void(Level, const std::string&)>;

// Hands the line to the current sink. Safe from any thread: calls into the
// sink are serialised, so a sink needs no lock of its own.
void log(Level level, const std::string& line);

// Replaces the sink and returns the previous one, for the caller to put back.
// An empty sink drops lines. Waits for a line being written on another thread,
// so once this returns the old sink is no longer called.
[[nodiscard]] Sink setSink(Sink sink);

// The sink in place at start-up: "debug: " or "error: ", the line and a line
// break on standard error, written in one piece so lines from threads do not mix.
void writeToStandardError(Level level, const std::string& line);

// Puts a sink in place for its lifetime and restores the previous one after.
class ScopedSink {
public:
    explicit ScopedSink(Sink sink) : previous_(setSink(std::move(sink))) {}
    // What comes back is this object's own sink, done with.
    ~ScopedSink() { (void)setSink(std::move(previous_)); }
    ScopedSink(const ScopedSink&) = delete;
    ScopedSink& operator=(const ScopedSink&) = delete;

private:
    Sink previous_;
};

}  // namespace base
