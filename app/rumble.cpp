#include "app/rumble.hpp"

#include <algorithm>

namespace app {

namespace {
// Longer than any game pattern; a looping pattern of zeros cannot spin.
constexpr uint32_t kLongestSegment = 10'000;
}  // namespace

void Rumble::play(const std::vector<int64_t>& pattern, int repeat, uint64_t nowMillis) {
    pattern_.clear();
    for (int64_t ms : pattern)
        pattern_.push_back(static_cast<uint32_t>(std::clamp<int64_t>(ms, 0, kLongestSegment)));
    repeat_ = repeat >= 0 && static_cast<size_t>(repeat) < pattern_.size() ? repeat : -1;
    // A loop with nothing to wait for would never give the frame back.
    if (repeat_ >= 0 && std::all_of(pattern_.begin() + repeat_, pattern_.end(), [](uint32_t v) { return v == 0; }))
        repeat_ = -1;
    index_ = 0;
    started_ = false;
    segmentEnd_ = nowMillis;
}

std::optional<Rumble::Command> Rumble::update(uint64_t nowMillis) {
    std::optional<Command> out;
    while (!pattern_.empty()) {
        if (!started_) {
            const uint32_t length = pattern_[index_];
            const bool on = index_ % 2 == 1;
            started_ = true;
            segmentEnd_ += length;
            // Zero-length segments change nothing; the motor keeps its state.
            if (length > 0 && (on || motorOn_)) {
                motorOn_ = on;
                out = Command{on, on ? length : 0};
            }
        }
        if (nowMillis < segmentEnd_) break;
        ++index_;
        started_ = false;
        if (index_ >= pattern_.size()) {
            if (repeat_ < 0) {
                stop();
                if (motorOn_) {
                    motorOn_ = false;
                    out = Command{false, 0};
                }
                break;
            }
            index_ = static_cast<size_t>(repeat_);
        }
    }
    return out;
}

void Rumble::stop() {
    pattern_.clear();
    index_ = 0;
    started_ = false;
}

}  // namespace app
