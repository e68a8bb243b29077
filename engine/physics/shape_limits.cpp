/*
 * Turns a scaled size into one Bullet can use, or refuses it.
 */
#include "engine/physics/shape_limits.hpp"

#include <cmath>

#include "engine/core/debug.hpp"

namespace engine::physics_detail {

bool usableExtent(float& value, const std::string& who, const char* what) {
    if (!std::isfinite(value)) {
        Debug::logError("physics: " + who + " has a non-finite " + what + "; it is left out of physics");
        return false;
    }
    // Mirrored scales give negative sizes: -0.5 becomes 0.5, and 0 becomes 0.0005.
    value = std::fabs(value);
    if (value < kMinExtent) value = kMinExtent;
    return true;
}

}  // namespace engine::physics_detail
