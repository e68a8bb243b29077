/*
 * Describes one piece of level geometry and hands it over when the navmesh is built. The setters
 * store fields and notify nobody; NavigationSystem's build calls appendTo on each active, enabled
 * source.
 */
#include "engine/nav/nav_mesh_source.hpp"

#include <string>

#include "engine/core/debug.hpp"
#include "engine/core/game_object.hpp"
#include "engine/nav/nav_mesh_geometry.hpp"
#include "engine/nav/navigation_system.hpp"

namespace engine {

// Mesh data from an earlier setMesh stays stored but is not read while the shape is Box.
void NavMeshSource::setBox(const Vec3& boxSize, const Vec3& boxCenter, bool isWalkable) {
    shape = Shape::Box;
    size = boxSize;
    center = boxCenter;
    walkable = isWalkable;
}

void NavMeshSource::setMesh(std::vector<Vec3> meshVertices, std::vector<int> meshIndices, bool isWalkable) {
    shape = Shape::Mesh;
    vertices = std::move(meshVertices);
    indices = std::move(meshIndices);
    walkable = isWalkable;
}

void NavMeshSource::appendTo(NavMeshGeometry& geometry) const {
    const Mat4 toWorld = transform().localToWorldMatrix();
    const size_t skipped = shape == Shape::Box ? geometry.addBox(center, size, toWorld, walkable)
                                               : geometry.addTriangles(vertices, indices, toWorld, walkable);
    if (skipped > 0)
        Debug::logError("navmesh: " + gameObject().path() + ": left out " + std::to_string(skipped) +
                        " triangle(s) with bad indices or non-finite values");
}

void NavMeshSource::onEnable() {
    // With no mesh yet this asks for a build at the next input stage; otherwise the system just
    // logs, once per build.
    if (NavigationSystem* nav = NavigationSystem::get()) nav->sourceEnabled();
}

}  // namespace engine
