// Debug log lines, the engine's and the game's face of the shared log sink.
// They never change behaviour; tests can capture them (with platform's lines).
#pragma once

#include <string>

#include "base/log.hpp"

namespace engine {

class Debug {
public:
    using Level = base::Level;
    using Sink = base::Sink;

    static void log(const std::string& line);
    static void logError(const std::string& line);
    // Replaces where lines go (default: standard error). Returns the previous sink.
    [[nodiscard]] static Sink setSink(Sink sink);
};

}  // namespace engine
