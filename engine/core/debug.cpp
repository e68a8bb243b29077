#include "engine/core/debug.hpp"

#include <iostream>

namespace engine {

namespace {
Debug::Sink& sink() {
    static Debug::Sink s = [](Debug::Level level, const std::string& line) {
        std::cerr << (level == Debug::Level::Error ? "error: " : "debug: ") << line << '\n';
    };
    return s;
}
}  // namespace

void Debug::log(const std::string& line) {
    if (sink()) sink()(Level::Info, line);
}

void Debug::logError(const std::string& line) {
    if (sink()) sink()(Level::Error, line);
}

Debug::Sink Debug::setSink(Sink s) {
    Sink old = std::move(sink());
    sink() = std::move(s);
    return old;
}

}  // namespace engine
