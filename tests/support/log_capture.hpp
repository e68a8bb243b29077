// Collects the engine's debug lines while alive, so a test can see what was
// reported; the previous sink comes back when it goes.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "engine/core/debug.hpp"

namespace testing_support {

class LogCapture {
public:
    LogCapture() {
        previous_ = engine::Debug::setSink([this](engine::Debug::Level, const std::string& l) { lines.push_back(l); });
    }
    ~LogCapture() { engine::Debug::setSink(std::move(previous_)); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<std::string> lines;

private:
    engine::Debug::Sink previous_;
};

}  // namespace testing_support
