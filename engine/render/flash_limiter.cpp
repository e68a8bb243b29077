#include "engine/render/flash_limiter.hpp"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

float sane(float v) { return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f; }

// The largest share of the way from `from` to `to` that stays within `step`.
float allowed(float from, float to, float step) {
    const float change = std::abs(to - from);
    if (change <= step || std::min(from, to) >= FlashLimiter::kBrightFloor) return 1.0f;
    return step / change;
}

}  // namespace

float FlashLimiter::weigh(const Quarters& raw, double seconds) {
    Quarters next;
    std::transform(raw.begin(), raw.end(), next.begin(), sane);
    if (!shown_) {
        shown_ = next;
        return 1.0f;
    }
    const double dt = std::isfinite(seconds) ? std::clamp(seconds, 0.0, kLongestFrame) : 0.0;
    const float step = kMaxRate * static_cast<float>(dt);
    Quarters& last = *shown_;
    float weight = allowed(mean(last), mean(next), step);
    for (size_t i = 0; i < next.size(); ++i) weight = std::min(weight, allowed(last[i], next[i], step));
    // The shown picture is the blend of the two in linear light, so its
    // luminance is the same blend of theirs.
    for (size_t i = 0; i < next.size(); ++i) last[i] += weight * (next[i] - last[i]);
    return weight;
}

}  // namespace engine
