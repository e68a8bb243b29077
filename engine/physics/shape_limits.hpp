// How small a collider's shape may get, and the check the shapes share: a
// degenerate size is clamped (one debug line) instead of reaching Bullet,
// which would divide by it.
#pragma once

#include <string>

#include "engine/core/math.hpp"

namespace engine::physics_detail {

// Half a millimetre: thin enough for a flat floor, thick enough for Bullet.
inline constexpr float kMinExtent = 0.0005f;

// Clamps `value` (a radius or half extent, already scaled) to the minimum.
// Returns false, with one debug line, for a value that is not finite.
bool usableExtent(float& value, const std::string& who, const char* what);

}  // namespace engine::physics_detail
