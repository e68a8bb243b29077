// Static level geometry as a triangle mesh (three indices per triangle, in
// the object's local space). It is always static: under a Rigidbody it still
// stays part of the level, not of the body. Degenerate input (indices out of
// range, a count that is not a multiple of three, non-finite vertices) drops
// the bad triangles with one debug line; an empty mesh has no shape.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/physics/collider.hpp"

namespace engine {

class MeshCollider final : public Collider {
public:
    void setMesh(std::vector<Vec3> vertices, std::vector<uint32_t> indices);
    const std::vector<Vec3>& vertices() const { return vertices_; }
    const std::vector<uint32_t>& indices() const { return indices_; }

private:
    std::unique_ptr<btCollisionShape> makeShape(const Vec3& worldScale) const override;
    bool staticOnly() const override { return true; }

    std::vector<Vec3> vertices_;
    std::vector<uint32_t> indices_;
};

}  // namespace engine
