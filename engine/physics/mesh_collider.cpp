/*
 * Turns a stored triangle list into a Bullet mesh shape that carries its own vertex and index
 * arrays. setMesh replaces the lists and signals the change; makeShape scales them for the world
 * and filters out bad triangles. A null result leaves the collider without a shape until a later
 * rebuild yields one.
 */
#include "engine/physics/mesh_collider.hpp"

#include <string>

#include "engine/core/debug.hpp"
#include "engine/core/game_object.hpp"
#include "engine/physics/world_records.hpp"

namespace engine {

using namespace physics_detail;

namespace {

// The arrays Bullet's mesh reads from; a base of the shape so they are built
// before it and outlive it.
struct MeshArrays {
    std::vector<btScalar> vertices;  // x, y, z per vertex, scaled to the world
    std::vector<int> indices;
    std::unique_ptr<btTriangleIndexVertexArray> mesh;
};

class OwningMeshShape final : private MeshArrays, public btBvhTriangleMeshShape {
public:
    // The BVH is built inside this base constructor, so the arrays must be complete by now.
    explicit OwningMeshShape(MeshArrays&& arrays)
        : MeshArrays(std::move(arrays)), btBvhTriangleMeshShape(MeshArrays::mesh.get(), true) {}
};

}  // namespace

void MeshCollider::setMesh(std::vector<Vec3> vertices, std::vector<uint32_t> indices) {
    vertices_ = std::move(vertices);
    indices_ = std::move(indices);
    shapeChanged();
}

std::unique_ptr<btCollisionShape> MeshCollider::makeShape(const Vec3& s) const {
    const std::string who = gameObject().path();
    if (!isFinite(s)) {
        Debug::logError("physics: " + who + " has a non-finite scale; its mesh is left out of physics");
        return nullptr;
    }
    MeshArrays a;
    a.vertices.reserve(vertices_.size() * 3);
    // Non-finite vertices are copied too: skipping one would shift the number of each vertex after
    // it.
    for (const Vec3& v : vertices_) {
        const Vec3 w = v * s;
        a.vertices.insert(a.vertices.end(), {w.x, w.y, w.z});
    }
    // Eight indices start this at 2: the loop takes 0-2 and 3-5, and the last two form no
    // triangle.
    size_t dropped = indices_.size() % 3;
    const size_t n = vertices_.size();
    for (size_t i = 0; i + 2 < indices_.size(); i += 3) {
        const uint32_t t[3] = {indices_[i], indices_[i + 1], indices_[i + 2]};
        bool ok = true;
        // The range test comes first, so vertices_[k] is not read past its end.
        for (uint32_t k : t) ok = ok && k < n && isFinite(vertices_[k]);
        if (!ok) {
            dropped += 3;
            continue;
        }
        a.indices.insert(a.indices.end(), {static_cast<int>(t[0]), static_cast<int>(t[1]), static_cast<int>(t[2])});
    }
    if (a.indices.empty()) {
        Debug::logError("physics: " + who + " has a mesh collider without usable triangles; it is left out of physics");
        return nullptr;
    }
    if (dropped > 0)
        Debug::logError("physics: " + who + " mesh collider: " + std::to_string(dropped) +
                        " indices named missing or non-finite vertices and were dropped");
    // Bullet keeps these raw pointers. The move below hands over the vectors' buffers unchanged,
    // so they still hold; growing either vector after this would break them.
    a.mesh = std::make_unique<btTriangleIndexVertexArray>(static_cast<int>(a.indices.size() / 3), a.indices.data(),
                                                          static_cast<int>(3 * sizeof(int)), static_cast<int>(n),
                                                          a.vertices.data(), static_cast<int>(3 * sizeof(btScalar)));
    return std::make_unique<OwningMeshShape>(std::move(a));
}

}  // namespace engine
