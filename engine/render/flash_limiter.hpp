// How fast the shown picture's brightness may change with safe flashes on:
// fed the relative luminance of each new frame (its four quarters), it says
// how much of the new frame to show over the last shown one, so that neither
// the whole screen's mean nor any quarter's moves faster than a flash-safe
// rate. At 0.3 of full range a second a 10% swing takes a third of a second,
// so no more than about one and a half flashes a second can get through; the
// quarters catch a large area jumping while the mean stays level.
#pragma once

#include <array>
#include <optional>

namespace engine {

class FlashLimiter {
public:
    // Relative luminance (0 black .. 1 white, linear light) of each quarter of
    // a frame; the quarters are equal, so the mean is their average.
    using Quarters = std::array<float, 4>;

    // Full range a second that the shown luminance may move.
    static constexpr float kMaxRate = 0.3f;
    // Changes between two states both at least this bright are no flash.
    static constexpr float kBrightFloor = 0.8f;
    // A frame that comes late may not take a longer step than this many seconds allow:
    // a hitch would otherwise let one sudden change through.
    static constexpr double kLongestFrame = 0.1;

    // The weight (0..1) of `next` in the picture to show, `seconds` after the
    // last one; the first frame, or the first after reset(), shows as it is.
    // Values that are no number count as black.
    float weigh(const Quarters& next, double seconds);
    // The luminance of what was shown last, once a frame has been weighed.
    const std::optional<Quarters>& shown() const { return shown_; }
    // Forgets what was shown (the picture was not guarded for a while).
    void reset() { shown_.reset(); }

    static float mean(const Quarters& q) { return (q[0] + q[1] + q[2] + q[3]) / 4.0f; }

private:
    std::optional<Quarters> shown_;
};

}  // namespace engine
