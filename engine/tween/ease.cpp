/*
 * Bends a tween's linear progress into eased progress and converts between curves and their text
 * names. evaluateEase settles the two ends, then picks one formula by a switch. The name functions
 * share one table: parseEase searches it by text, easeName by curve, and easeFromName adds a
 * logged fallback on top of both.
 */
#include "engine/tween/ease.hpp"

#include <array>
#include <cmath>
#include <numbers>
#include <string>

#include "engine/core/debug.hpp"

namespace engine {

namespace {

constexpr float kPi = std::numbers::pi_v<float>;
// The usual overshoot of the Back curves, about 10 %.
constexpr float kBack = 1.70158f;
// InOutBack halves the height of each half curve, so it takes a larger constant to dip as far as
// the others: about 2.595 gives 20 % before halving and 10 % after.
constexpr float kBackInOut = kBack * 1.525f;

// Four parabolas of equal steepness, each shifted to its own low point. n is d squared, so
// neighbouring arcs meet at 1: at t = 1 / d the first gives 7.5625 / 7.5625. For t = 0.5 the
// second arc applies: t becomes about -0.045 and the result is 0.015625 + 0.75 = 0.765625.
float outBounce(float t) {
    constexpr float n = 7.5625f;
    constexpr float d = 2.75f;
    if (t < 1.0f / d) return n * t * t;
    if (t < 2.0f / d) {
        t -= 1.5f / d;
        return n * t * t + 0.75f;
    }
    if (t < 2.5f / d) {
        t -= 2.25f / d;
        return n * t * t + 0.9375f;
    }
    t -= 2.625f / d;
    return n * t * t + 0.984375f;
}

struct Named {
    Ease ease;
    std::string_view name;
};

// A new curve needs a row here and a case in evaluateEase. Without the row parseEase cannot find
// it and easeName calls it "linear".
constexpr std::array<Named, 16> kNames{{
    {Ease::Linear, "linear"},
    {Ease::InQuad, "inQuad"},
    {Ease::OutQuad, "outQuad"},
    {Ease::InOutQuad, "inOutQuad"},
    {Ease::InSine, "inSine"},
    {Ease::OutSine, "outSine"},
    {Ease::InOutSine, "inOutSine"},
    {Ease::InCubic, "inCubic"},
    {Ease::OutCubic, "outCubic"},
    {Ease::InOutCubic, "inOutCubic"},
    {Ease::InBack, "inBack"},
    {Ease::OutBack, "outBack"},
    {Ease::InOutBack, "inOutBack"},
    {Ease::OutBounce, "outBounce"},
    {Ease::InExpo, "inExpo"},
    {Ease::OutExpo, "outExpo"},
}};

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    // Equal lengths also keep b[i] inside b in the loop below.
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

}  // namespace

float evaluateEase(Ease ease, float t) {
    // Pinning the ends keeps a finished tween exactly on its end value whatever
    // the curve's rounding; !(t > 0) also catches NaN.
    if (!(t > 0.0f)) return 0.0f;
    if (t >= 1.0f) return 1.0f;
    switch (ease) {
        case Ease::Linear:
            return t;
        case Ease::InQuad:
            return t * t;
        case Ease::OutQuad:
            return t * (2.0f - t);
        case Ease::InOutQuad:
            return t < 0.5f ? 2.0f * t * t : 1.0f - (2.0f - 2.0f * t) * (2.0f - 2.0f * t) / 2.0f;
        case Ease::InSine:
            return 1.0f - std::cos(t * kPi / 2.0f);
        case Ease::OutSine:
            return std::sin(t * kPi / 2.0f);
        case Ease::InOutSine:
            return (1.0f - std::cos(kPi * t)) / 2.0f;
        case Ease::InCubic:
            return t * t * t;
        case Ease::OutCubic: {
            const float u = 1.0f - t;
            return 1.0f - u * u * u;
        }
        case Ease::InOutCubic: {
            if (t < 0.5f) return 4.0f * t * t * t;
            const float u = 2.0f - 2.0f * t;
            return 1.0f - u * u * u / 2.0f;
        }
        case Ease::InBack:
            return (kBack + 1.0f) * t * t * t - kBack * t * t;
        case Ease::OutBack: {
            const float u = t - 1.0f;
            return 1.0f + (kBack + 1.0f) * u * u * u + kBack * u * u;
        }
        case Ease::InOutBack: {
            if (t < 0.5f) {
                const float u = 2.0f * t;
                return u * u * ((kBackInOut + 1.0f) * u - kBackInOut) / 2.0f;
            }
            // u runs from -1 to 0 here. At t = 0.5 the result is (-1 + 2) / 2 = 0.5, which is
            // where the first half ends.
            const float u = 2.0f * t - 2.0f;
            return (u * u * ((kBackInOut + 1.0f) * u + kBackInOut) + 2.0f) / 2.0f;
        }
        case Ease::OutBounce:
            return outBounce(t);
        case Ease::InExpo:
            // Close to t = 0 this is still about 0.001, so a true 0 at the start comes from the
            // pinned ends above.
            return std::pow(2.0f, 10.0f * t - 10.0f);
        case Ease::OutExpo:
            return 1.0f - std::pow(2.0f, -10.0f * t);
    }
    // Reached only by a value that is none of the enumerators; it plays as Linear.
    return t;
}

std::optional<Ease> parseEase(std::string_view name) {
    for (const Named& n : kNames)
        if (equalsIgnoringCase(n.name, name)) return n.ease;
    return std::nullopt;
}

Ease easeFromName(std::string_view name, Ease fallback) {
    if (auto e = parseEase(name)) return *e;
    Debug::log("tween: unknown ease \"" + std::string(name) + "\", using " + std::string(easeName(fallback)));
    return fallback;
}

std::string_view easeName(Ease ease) {
    for (const Named& n : kNames)
        if (n.ease == ease) return n.name;
    return "linear";
}

}  // namespace engine
