// A navigation mesh: the walkable surface of a level as Detour polygons, built
// by Recast from world-space triangles, with the queries game code asks of it.
// One tile covers the whole level. Its heights follow the ground to within
// about half a cell height (Recast works in voxels), flat ground included.
#pragma once

#include <memory>
#include <vector>

#include "engine/core/math.hpp"
#include "engine/nav/nav_mesh_build_settings.hpp"
#include "engine/nav/nav_mesh_geometry.hpp"

class dtNavMesh;
class dtNavMeshQuery;
class dtQueryFilter;

namespace engine {

class NavMesh {
public:
    // The serialised Detour tile; what a built mesh can be remade from.
    using TileData = std::shared_ptr<const std::vector<unsigned char>>;

    // Runs Recast over the triangles: solid heightfield, compact heightfield,
    // regions, contours, polygons, height detail, then the Detour tile. Null,
    // with a debug line, when the settings are unusable, nothing is walkable,
    // or the level is too large for one tile.
    [[nodiscard]] static std::unique_ptr<NavMesh> build(const NavMeshGeometry& geometry, const NavMeshBuildSettings& settings);
    // A mesh from the tile data of an earlier build; null (with a debug line)
    // when the data is not a tile.
    [[nodiscard]] static std::unique_ptr<NavMesh> fromTileData(TileData data);

    ~NavMesh();
    NavMesh(const NavMesh&) = delete;
    NavMesh& operator=(const NavMesh&) = delete;

    // The point on the mesh nearest to `position` and no farther than
    // `maxDistance`; false when there is none (or the input is not finite).
    bool samplePosition(const Vec3& position, float maxDistance, Vec3& out) const;
    // The corners of the shortest walk from `from` to `to`, each end first moved
    // onto the mesh (within kPathEndSearch). True when the walk reaches `to`;
    // false when an end is off the mesh (no corners) or `to` cannot be reached,
    // in which case the corners lead to the reachable point nearest to it.
    bool findPath(const Vec3& from, const Vec3& to, std::vector<Vec3>& corners) const;
    // Walks a straight line over the mesh surface from `from` towards `to`.
    // True when a wall stops it, with `hit` where; false when the line is
    // clear, with `hit` = the end. Also false (hit = from) when `from` is off the mesh.
    bool raycast(const Vec3& from, const Vec3& to, Vec3& hit) const;

    int polygonCount() const { return polygons_; }
    const TileData& tileData() const { return data_; }

    // How far, per axis, an end of findPath (or a crowd agent) may be from the
    // mesh and still count as on it.
    static constexpr float kPathEndSearch[3] = {2.0f, 4.0f, 2.0f};

    // The Detour objects, for the crowd.
    dtNavMesh& detourMesh() const { return *mesh_; }
    const dtNavMeshQuery& query() const { return *query_; }
    const dtQueryFilter& filter() const { return *filter_; }

private:
    NavMesh() = default;

    TileData data_;
    dtNavMesh* mesh_ = nullptr;
    dtNavMeshQuery* query_ = nullptr;
    std::unique_ptr<dtQueryFilter> filter_;
    int polygons_ = 0;
};

}  // namespace engine
