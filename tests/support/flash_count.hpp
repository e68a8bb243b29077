// Counts flashes in a run of luminance readings the way the general flash
// threshold for photosensitive players does: a flash is a pair of opposing
// changes of relative luminance of 0.1 or more where the darker state is
// below 0.8; more than three in any one second is too many.
#pragma once

#include <algorithm>
#include <vector>

namespace testing_support {

struct LuminanceReading {
    double seconds;   // when the frame was shown
    float luminance;  // relative luminance, 0..1
};

class FlashCount {
public:
    static constexpr float kChange = 0.1f;
    static constexpr float kDarkBelow = 0.8f;

    // The times at which a change large enough to be half a flash completes.
    static std::vector<double> changes(const std::vector<LuminanceReading>& readings) {
        std::vector<double> at;
        if (readings.empty()) return at;
        int direction = 0;  // +1 rising since the last change, -1 falling, 0 none yet
        float low = readings.front().luminance, high = low;
        for (const LuminanceReading& r : readings) {
            const float l = r.luminance;
            if (direction >= 0) high = std::max(high, l);
            if (direction <= 0) low = std::min(low, l);
            if (direction >= 0 && high - l >= kChange && l < kDarkBelow) {
                at.push_back(r.seconds);
                direction = -1;
                low = l;
            } else if (direction <= 0 && l - low >= kChange && low < kDarkBelow) {
                at.push_back(r.seconds);
                direction = +1;
                high = l;
            }
        }
        return at;
    }

    // The most flashes (pairs of changes) in any one-second window.
    static int mostInASecond(const std::vector<LuminanceReading>& readings) {
        const std::vector<double> at = changes(readings);
        int most = 0;
        for (size_t i = 0; i < at.size(); ++i) {
            const auto end = std::lower_bound(at.begin() + static_cast<long>(i), at.end(), at[i] + 1.0);
            most = std::max(most, static_cast<int>(end - (at.begin() + static_cast<long>(i))) / 2);
        }
        return most;
    }
};

}  // namespace testing_support
