/*
 * Turns a full edge length into the half extents btBoxShape takes, multiplied by the world scale;
 * setSize() stores the value and goes through shapeChanged(), which asks for a rebuild only while
 * the collider has a world record.
 */
#include "engine/physics/box_collider.hpp"

#include <cmath>

#include "engine/core/debug.hpp"
#include "engine/core/game_object.hpp"
#include "engine/physics/shape_limits.hpp"
#include "engine/physics/world_records.hpp"

namespace engine {

using namespace physics_detail;

void BoxCollider::setSize(const Vec3& size) {
    size_ = size;
    shapeChanged();
}

std::unique_ptr<btCollisionShape> BoxCollider::makeShape(const Vec3& worldScale) const {
    const std::string who = gameObject().path();
    // Size 2 at scale 3 gives a half extent of 3.
    Vec3 half = size_ * worldScale * 0.5f;
    const bool zero =
        std::fabs(half.x) < kMinExtent && std::fabs(half.y) < kMinExtent && std::fabs(half.z) < kMinExtent;
    for (int i = 0; i < 3; ++i)
        if (!usableExtent(half[i], who, "box size")) return nullptr;
    // One flat axis is a floor or a wall; all three is a mistake.
    if (zero) Debug::logError("physics: " + who + " has a zero-size box collider; it stays a point-sized box");
    return std::make_unique<btBoxShape>(toBt(half));
}

}  // namespace engine
