// Collects every log line while alive, the engine's debug lines and the
// platform's error lines alike, so a test can see what was reported; the
// previous sink comes back when it goes.
#pragma once

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "base/log.hpp"

namespace testing_support {

class LogCapture {
public:
    LogCapture() {
        previous_ = base::setSink([this](base::Level level, const std::string& line) {
            lines.push_back(line);
            if (level == base::Level::Error) errors.push_back(line);
        });
    }
    // What comes back is this capture's own sink, done with.
    ~LogCapture() { (void)base::setSink(std::move(previous_)); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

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
    // The lines logged as errors, also in `lines`.
    std::vector<std::string> errors;

private:
    base::Sink previous_;
};

}  // namespace testing_support
