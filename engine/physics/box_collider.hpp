// A box collider: `size` is the full edge length on each local axis.
#pragma once

#include "engine/physics/collider.hpp"

namespace engine {

class BoxCollider final : public Collider {
public:
    Vec3 size() const { return size_; }
    void setSize(const Vec3& size);

private:
    std::unique_ptr<btCollisionShape> makeShape(const Vec3& worldScale) const override;

    Vec3 size_{1, 1, 1};
};

}  // namespace engine
