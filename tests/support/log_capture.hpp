// Collects every log line while alive, the engine's debug lines and the
// platform's error lines alike, so a test can see what was reported; the
// previous sink comes back when it goes.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "base/log.hpp"

namespace testing_support {

class LogCapture {
public:
    LogCapture()
        : sink_([this](base::Level level, const std::string& line) {
              lines.push_back(line);
              levels.push_back(level);
          }) {}

    // How many lines were logged at `level`.
    size_t count(base::Level level) const { return static_cast<size_t>(std::count(levels.begin(), levels.end(), level)); }
    bool contains(const std::string& text) const {
        return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(text) != std::string::npos; });
    }
    // Every line, one per row, for a failure message.
    std::string text() const {
        std::string out;
        for (const auto& l : lines) out += l + '\n';
        return out;
    }

    // Written under the sink's lock, so lines from worker threads are safe to
    // read once the test has waited for the work that logged them.
    std::vector<std::string> lines;
    std::vector<base::Level> levels;

private:
    base::ScopedSink sink_;
};

}  // namespace testing_support
