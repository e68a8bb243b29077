#pragma once
// Vibration with no motor: remembers each request, and can pass it on (the
// headless driver prints them).

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/vibration.hpp"

namespace platform {

class RecordingVibration final : public Vibration {
public:
    struct Call {
        std::vector<int64_t> pattern;
        int repeat = -1;
        bool operator==(const Call&) const = default;
    };

    void vibrate(const std::vector<int64_t>& pattern, int repeat) override {
        calls.push_back({pattern, repeat});
        if (onVibrate) onVibrate(pattern, repeat);
    }

    std::vector<Call> calls;
    std::function<void(const std::vector<int64_t>&, int)> onVibrate;
};

}  // namespace platform
