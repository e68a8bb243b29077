// Easing curves for tweens: how a tween's progress through its duration maps to
// how far its value has moved. Authored data names them by string.
#pragma once

#include <optional>
#include <string_view>

namespace engine {

enum class Ease {
    Linear,
    InQuad,
    OutQuad,
    InOutQuad,
    InSine,
    OutSine,
    InOutSine,
    InCubic,
    OutCubic,
    InOutCubic,
    InBack,
    OutBack,
    InOutBack,
    OutBounce,
    InExpo,
    OutExpo,
};

// What a tween uses when nothing else was set.
inline constexpr Ease kDefaultEase = Ease::OutQuad;

// The eased fraction for a linear fraction t. t is clamped to [0, 1] (NaN counts
// as 0), and the ends are exact: 0 gives 0 and 1 gives 1. The Back curves leave
// [0, 1] in between.
float evaluateEase(Ease ease, float t);

// "linear", "inQuad", "outQuad", "inOutSine", ... compared without regard to case.
[[nodiscard]] std::optional<Ease> parseEase(std::string_view name);
// For authored data: an unknown name logs one debug line and gives `fallback`.
Ease easeFromName(std::string_view name, Ease fallback = kDefaultEase);
// The lowerCamel name parseEase reads back, e.g. "inOutSine".
std::string_view easeName(Ease ease);

}  // namespace engine
