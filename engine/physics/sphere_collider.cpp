/*
 * Builds the Bullet sphere for a collider from its radius and scale; the radius is stored
 * unchecked and judged only when the shape is made.
 */
#include "engine/physics/sphere_collider.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/debug.hpp"
#include "engine/core/game_object.hpp"
#include "engine/physics/shape_limits.hpp"
#include "engine/physics/world_records.hpp"

namespace engine {

using namespace physics_detail;

void SphereCollider::setRadius(float radius) {
    radius_ = radius;
    shapeChanged();
}

std::unique_ptr<btCollisionShape> SphereCollider::makeShape(const Vec3& s) const {
    const std::string who = gameObject().path();
    // A sphere cannot stretch, so the largest axis wins: radius 0.5 at scale (1, -3, 2) gives 1.5.
    float r = radius_ * std::max({std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)});
    // Tested before usableExtent, which raises r to the minimum and would hide that it was too
    // small.
    const bool zero = std::fabs(r) < kMinExtent;
    if (!usableExtent(r, who, "sphere radius")) return nullptr;
    if (zero) Debug::logError("physics: " + who + " has a zero-size sphere collider; it stays a point-sized sphere");
    return std::make_unique<btSphereShape>(r);
}

}  // namespace engine
