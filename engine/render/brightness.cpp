#include "engine/render/brightness.hpp"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

// At the ends of the slider: a stop of exposure either way, and a gamma
// step of a quarter, enough for a dim phone in daylight and a bright
// monitor in a dark room.
constexpr float kStops = 1.0f;
constexpr float kGammaStep = 0.25f;

float toneMap(float x) { return std::clamp((x * (2.51f * x + 0.03f)) / (x * (2.43f * x + 0.59f) + 0.14f), 0.0f, 1.0f); }
float toSrgb(float c) { return std::pow(std::max(c, 0.0f), 1.0f / 2.2f); }
float toLinear(float c) { return std::pow(std::max(c, 0.0f), 2.2f); }

}  // namespace

BrightnessStep BrightnessStep::of(float calibration) {
    const float c = std::isfinite(calibration) ? std::clamp(calibration, -1.0f, 1.0f) : 0.0f;
    return {std::exp2(kStops * c), 1.0f - kGammaStep * c};
}

Vec3 BrightnessStep::shade(Vec3 linear) const {
    Vec3 out;
    for (int i = 0; i < 3; ++i) out[i] = toSrgb(toneMap(std::pow(std::max(linear[i] * exposure, 0.0f), gamma)));
    return out;
}

Vec3 BrightnessStep::srgb(Vec3 color) const {
    Vec3 out;
    for (int i = 0; i < 3; ++i)
        out[i] = std::clamp(toSrgb(std::pow(std::max(toLinear(color[i]) * exposure, 0.0f), gamma)), 0.0f, 1.0f);
    return out;
}

}  // namespace engine
