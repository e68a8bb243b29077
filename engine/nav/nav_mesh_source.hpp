// Marks static level geometry the navmesh is built from: a triangle mesh or a
// box, in the object's local space, either walkable ground or an obstacle.
// Read once, through the object's world matrix, when the navigation system
// builds the scene's navmesh; moving it later changes nothing until
// NavigationSystem::rebuild().
//
// An obstacle blocks whatever its height: its faces never become ground, and
// the floor under and inside it is cleared, so a kerb-high crate is walked
// around rather than stepped onto. Walkable boxes and meshes are ground the
// agent can stand on; it reaches them if their edge is within the build's
// climb (steps, ramps) or over a slope it may walk.
#pragma once

#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/math.hpp"

namespace engine {

class NavMeshGeometry;

class NavMeshSource final : public Component {
public:
    enum class Shape { Box, Mesh };

    Shape shape = Shape::Box;
    bool walkable = true;
    // Box: local size and centre.
    Vec3 size{1, 1, 1};
    Vec3 center{0, 0, 0};
    // Mesh: local vertices and three indices per triangle; walkable faces wound
    // clockwise seen from above (the engine's front faces).
    std::vector<Vec3> vertices;
    std::vector<int> indices;

    void setBox(const Vec3& boxSize, const Vec3& boxCenter = {0, 0, 0}, bool isWalkable = true);
    void setMesh(std::vector<Vec3> meshVertices, std::vector<int> meshIndices, bool isWalkable = true);

    // Adds this source, in world space, to the build input. Triangles it cannot
    // use (bad indices, non-finite corners or sizes) are left out with one debug line.
    void appendTo(NavMeshGeometry& geometry) const;

    void onEnable() override;
};

}  // namespace engine
