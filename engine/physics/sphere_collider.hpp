// A sphere collider. Under a non-uniform scale the sphere takes the largest
// axis scale, so it never shrinks below what the object shows.
#pragma once

#include "engine/physics/collider.hpp"

namespace engine {

class SphereCollider final : public Collider {
public:
    float radius() const { return radius_; }
    void setRadius(float radius);

private:
    std::unique_ptr<btCollisionShape> makeShape(const Vec3& worldScale) const override;

    float radius_ = 0.5f;
};

}  // namespace engine
