#include "engine/render/light_flicker.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/debug.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/time.hpp"
#include "engine/render/light.hpp"

namespace engine {

namespace {

// 0..1, the same for the same arguments: the flicker's only source of chance.
float hash(int64_t i, uint32_t seed) {
    uint64_t x = static_cast<uint64_t>(i) * 0x9E3779B97F4A7C15ull ^ (static_cast<uint64_t>(seed) << 32 | seed);
    x ^= x >> 31;
    x *= 0xBF58476D1CE4E5B9ull;
    x ^= x >> 29;
    return static_cast<float>(x >> 40) / static_cast<float>(1ull << 24);
}

// Smooth noise: values at whole steps, eased between them.
float smoothNoise(double t, uint32_t seed) {
    const double f = std::floor(t);
    const float a = hash(static_cast<int64_t>(f), seed), b = hash(static_cast<int64_t>(f) + 1, seed);
    const float u = static_cast<float>(t - f);
    return a + (b - a) * u * u * (3 - 2 * u);
}

float finiteIn(float v, float lo, float hi) { return std::isfinite(v) ? std::clamp(v, lo, hi) : lo; }

}  // namespace

void LightFlicker::start() {
    Light* light = gameObject().getComponent<Light>();
    if (!light) {
        Debug::log("LightFlicker on " + gameObject().name + ": no Light on the object; nothing flickers");
        return;
    }
    base_ = light->intensity;
    hasBase_ = true;
}

float LightFlicker::level(double t) const {
    const float dim = finiteIn(amount, 0, 1) * smoothNoise(t * finiteIn(speed, 0, 120), seed);
    float lit = 1.0f - dim;
    // Drops: the time cut into slots of one drop's length, each dark by chance.
    const float length = std::max(finiteIn(dropoutLength, 0, 10), 0.01f);
    const auto slot = static_cast<int64_t>(std::floor(t / length));
    if (hash(slot, seed ^ 0x5bd1e995u) < finiteIn(dropouts, 0, 100) * length) lit *= 0.08f;
    return lit;
}

// The light is looked up each time rather than kept: it may be destroyed before the flicker.
void LightFlicker::update() {
    if (Light* light = hasBase_ ? gameObject().getComponent<Light>() : nullptr)
        light->intensity = base_ * level(Time::time());
}

void LightFlicker::onDestroy() {
    // Removing the flicker leaves the lamp as it was made.
    if (Light* light = hasBase_ ? gameObject().getComponent<Light>() : nullptr) light->intensity = base_;
}

}  // namespace engine
