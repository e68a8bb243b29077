// A capsule collider: `height` is the full length, caps included, along the
// local axis `direction`; a height below twice the radius makes a sphere.
// The radius scales with the larger of the two other axes' scales.
#pragma once

#include "engine/physics/collider.hpp"

namespace engine {

class CapsuleCollider final : public Collider {
public:
    enum class Axis { X, Y, Z };

    float radius() const { return radius_; }
    void setRadius(float radius);
    float height() const { return height_; }
    void setHeight(float height);
    Axis direction() const { return direction_; }
    void setDirection(Axis axis);

private:
    std::unique_ptr<btCollisionShape> makeShape(const Vec3& worldScale) const override;

    float radius_ = 0.5f;
    float height_ = 2.0f;
    Axis direction_ = Axis::Y;
};

}  // namespace engine
