// Debug log lines. They never change behaviour; tests can capture them.
#pragma once

#include <functional>
#include <string>

namespace engine {

class Debug {
public:
    enum class Level { Info, Error };
    using Sink = std::function<void(Level, const std::string&)>;

    static void log(const std::string& line);
    static void logError(const std::string& line);
    // Replaces where lines go (default: standard error). Returns the previous sink.
    static Sink setSink(Sink sink);
};

}  // namespace engine
