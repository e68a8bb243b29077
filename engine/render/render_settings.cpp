/*
 * Maps a distance to a share of fog by a linear ramp and settles unusable fog distances on the
 * way, so the result stays within 0..1 and the log gets one line per problem.
 */
#include "engine/render/render_settings.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/debug.hpp"

namespace engine {

void RenderSettings::reportOnce(const std::string& line) const {
    // Asked for every pixel's worth of fog: say it once, not every frame.
    if (line == lastReport_) return;
    // Only the latest line is kept, so a changed bad setting is reported anew.
    lastReport_ = line;
    Debug::log(line);
}

bool RenderSettings::fogDrawable() const {
    return fogEnabled && std::isfinite(fogStartDistance) && std::isfinite(fogEndDistance);
}

float RenderSettings::fogAmount(float distance) const {
    if (!fogEnabled) return 0;
    if (!std::isfinite(fogStartDistance) || !std::isfinite(fogEndDistance)) {
        reportOnce("fog distances " + std::to_string(fogStartDistance) + ".." + std::to_string(fogEndDistance) +
                   " are not numbers; no fog");
        return 0;
    }
    // std::clamp would pass a NaN straight through.
    if (std::isnan(distance)) return 0;
    if (fogEndDistance <= fogStartDistance) {
        reportOnce("fog end " + std::to_string(fogEndDistance) + " is not beyond its start " +
                   std::to_string(fogStartDistance) + "; fog starts at the end distance");
        return distance >= fogEndDistance ? 1.0f : 0.0f;
    }
    // The divisor is above zero here, as equal or reversed distances returned earlier. With
    // 0..300, a distance of 75 gives 0.25.
    return std::clamp((distance - fogStartDistance) / (fogEndDistance - fogStartDistance), 0.0f, 1.0f);
}

}  // namespace engine
