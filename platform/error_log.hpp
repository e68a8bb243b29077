#pragma once
// The one way platform code reports a problem: a single error line through
// the shared log sink (standard error unless the host or a test swaps it).

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace platform {

// Line breaks and other control characters become spaces, so a key, path or
// SQLite report spanning lines still gives one line; very long messages are cut.
void logError(std::string_view message);

// For a failure that can repeat many times a second (a full disk under a game
// that saves on every kill): the first report is logged, then at most one a
// minute, each saying how many were left out since the last line.
class RepeatedErrorLog {
public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;
    static constexpr std::chrono::seconds kInterval{60};

    // An empty clock means the steady clock.
    explicit RepeatedErrorLog(Clock now = {});

    void report(std::string_view message);

private:
    Clock now_;
    bool logged_ = false;
    std::chrono::steady_clock::time_point lastLine_{};
    int64_t leftOut_ = 0;
};

}  // namespace platform
