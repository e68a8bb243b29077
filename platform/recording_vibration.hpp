#pragma once
// Vibration with no motor for tests: remembers the latest requests, and can
// pass each on. Only the latest kKept are kept, so a test that plays for long
// stays small; `total` counts them all.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/vibration.hpp"

namespace platform {

class RecordingVibration final : public Vibration {
public:
    static constexpr size_t kKept = 256;

    struct Call {
        std::vector<int64_t> pattern;
        int repeat = -1;
        bool operator==(const Call&) const = default;
    };

    void vibrate(const std::vector<int64_t>& pattern, int repeat) override {
        if (calls.size() == kKept) calls.erase(calls.begin());
        calls.push_back({pattern, repeat});
        ++total;
        if (onVibrate) onVibrate(pattern, repeat);
    }

    // The latest requests, oldest first.
    std::vector<Call> calls;
    size_t total = 0;
    std::function<void(const std::vector<int64_t>&, int)> onVibrate;
};

}  // namespace platform
