// World-space triangles a navmesh is built from: walkable ground, or obstacle
// surfaces that block it. NavMeshSource components fill one of these at build
// time; tests and tools can fill one by hand.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/core/math.hpp"
#include "engine/nav/nav_mesh_build_settings.hpp"

namespace engine {

class NavMeshGeometry {
public:
    // Adds triangles given in local space, moved into the world by `toWorld`.
    // A walkable face is wound clockwise seen from above (the engine's front
    // face), so that its normal points up. Triangles with an index out of range
    // or a non-finite corner are left out; returns how many were.
    size_t addTriangles(const std::vector<Vec3>& vertices, const std::vector<int>& indices, const Mat4& toWorld,
                        bool walkable);
    // A box of `size` around `center`, both in local space. Non-finite or
    // negative sizes add nothing and count as 12 left-out triangles. An
    // obstacle box is solid: nothing inside it is ground, even when it is sunk
    // into the floor or tall enough to hold an agent.
    size_t addBox(const Vec3& center, const Vec3& size, const Mat4& toWorld, bool walkable);

    // A solid obstacle's outline seen from above (convex; x,y,z triples with y
    // unused, as Recast takes them) and its height range.
    struct SolidVolume {
        std::vector<float> outline;
        float bottom = 0;
        float top = 0;
    };

    size_t triangleCount() const { return walkable_.size(); }
    bool empty() const { return walkable_.empty(); }
    // Flat x,y,z triples, three indices and one walkable flag per triangle: the
    // layout Recast takes.
    const std::vector<float>& vertices() const { return vertices_; }
    const std::vector<int>& indices() const { return indices_; }
    const std::vector<unsigned char>& walkable() const { return walkable_; }
    const std::vector<SolidVolume>& solidVolumes() const { return solids_; }

    // A fingerprint of these triangles and of the settings they are built
    // with: equal fingerprints build equal navmeshes.
    uint64_t fingerprint(const NavMeshBuildSettings& settings) const;

private:
    std::vector<float> vertices_;
    std::vector<int> indices_;
    std::vector<unsigned char> walkable_;
    std::vector<SolidVolume> solids_;
};

}  // namespace engine
