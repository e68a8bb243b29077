/*
 * Builds a Bullet capsule from a radius and a full height, which scale by different axes of the
 * world scale. The setters only store a value and ask for a rebuild; makeShape() checks both
 * scaled extents and returns null if either is unusable.
 */
#include "engine/physics/capsule_collider.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/debug.hpp"
#include "engine/core/game_object.hpp"
#include "engine/physics/shape_limits.hpp"
#include "engine/physics/world_records.hpp"

namespace engine {

using namespace physics_detail;

void CapsuleCollider::setRadius(float radius) {
    radius_ = radius;
    shapeChanged();
}

void CapsuleCollider::setHeight(float height) {
    height_ = height;
    shapeChanged();
}

void CapsuleCollider::setDirection(Axis axis) {
    direction_ = axis;
    shapeChanged();
}

std::unique_ptr<btCollisionShape> CapsuleCollider::makeShape(const Vec3& s) const {
    const std::string who = gameObject().path();
    const int axis = static_cast<int>(direction_);
    const Vec3 a = glm::abs(s);
    // The modulo picks the two axes other than the capsule's own: for Y (1) they are Z (2) and X
    // (0).
    const float across = std::max(a[(axis + 1) % 3], a[(axis + 2) % 3]);
    float r = radius_ * across;
    float h = height_ * a[axis];
    const bool zero = std::fabs(r) < kMinExtent;
    if (!usableExtent(r, who, "capsule radius") || !usableExtent(h, who, "capsule height")) return nullptr;
    if (zero) Debug::logError("physics: " + who + " has a zero-radius capsule collider; it stays a thin one");
    // Bullet's height is the straight part between the caps.
    const float straight = std::max(0.0f, h - 2.0f * r);
    // Radius 0.5 with height 2 leaves a straight part of 1; height 0.8 clamps it to 0, a sphere.
    switch (direction_) {
        case Axis::X:
            return std::make_unique<btCapsuleShapeX>(r, straight);
        case Axis::Z:
            return std::make_unique<btCapsuleShapeZ>(r, straight);
        case Axis::Y:
            break;
    }
    return std::make_unique<btCapsuleShape>(r, straight);
}

}  // namespace engine
