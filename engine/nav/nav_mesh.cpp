#include "engine/nav/nav_mesh.hpp"

#include <DetourAlloc.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <DetourNavMeshQuery.h>
#include <Recast.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/core/debug.hpp"

namespace engine {

namespace {

// Polygon flag of walkable ground; the query filter lets every flag through,
// but Detour skips polygons whose flags are all clear.
constexpr unsigned short kWalkFlag = 1;
// One tile of this many cells at most: a 4096 × 4096 grid is about 130 MB of
// column pointers alone, past what a phone gives a level.
constexpr long long kMaxCells = 4096LL * 4096LL;
constexpr int kMaxQueryNodes = 2048;
constexpr int kMaxPathPolys = 512;
constexpr int kMaxCorners = 256;

bool finite(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

std::string format(const char* fmt, double a, double b = 0, double c = 0, double d = 0, double e = 0) {
    char buf[256];
    std::snprintf(buf, sizeof buf, fmt, a, b, c, d, e);
    return buf;
}

// Sends Recast's own warnings and errors to the debug log.
class BuildContext final : public rcContext {
public:
    BuildContext() : rcContext(true) { enableTimer(false); }

protected:
    void doLog(const rcLogCategory category, const char* msg, const int len) override {
        if (category == RC_LOG_PROGRESS) return;
        Debug::logError("navmesh: recast: " + std::string(msg, static_cast<size_t>(std::max(0, len))));
    }
};

struct RecastFree {
    void operator()(rcHeightfield* p) const { rcFreeHeightField(p); }
    void operator()(rcCompactHeightfield* p) const { rcFreeCompactHeightfield(p); }
    void operator()(rcContourSet* p) const { rcFreeContourSet(p); }
    void operator()(rcPolyMesh* p) const { rcFreePolyMesh(p); }
    void operator()(rcPolyMeshDetail* p) const { rcFreePolyMeshDetail(p); }
};
template <class T>
using RecastPtr = std::unique_ptr<T, RecastFree>;

const char* invalidSetting(const NavMeshBuildSettings& s) {
    auto positive = [](float v) { return std::isfinite(v) && v > 0; };
    auto nonNegative = [](float v) { return std::isfinite(v) && v >= 0; };
    if (!positive(s.cellSize)) return "cellSize must be > 0";
    if (!positive(s.cellHeight)) return "cellHeight must be > 0";
    if (!nonNegative(s.agentRadius)) return "agentRadius must be >= 0";
    if (!positive(s.agentHeight)) return "agentHeight must be > 0";
    if (!nonNegative(s.agentMaxClimb)) return "agentMaxClimb must be >= 0";
    if (!(s.agentMaxSlope >= 0 && s.agentMaxSlope < 90)) return "agentMaxSlope must be in [0, 90)";
    if (!nonNegative(s.minRegionSize) || !nonNegative(s.mergeRegionSize)) return "region sizes must be >= 0";
    if (!nonNegative(s.maxEdgeLength) || !nonNegative(s.maxEdgeError)) return "edge limits must be >= 0";
    if (!nonNegative(s.detailSampleDistance) || !nonNegative(s.detailSampleMaxError))
        return "detail sampling must be >= 0";
    if (std::ceil(s.agentRadius / s.cellSize) > 254) return "agentRadius is over 254 cells";
    return nullptr;
}

rcConfig makeConfig(const NavMeshBuildSettings& s, const float* bmin, const float* bmax) {
    rcConfig c;
    std::memset(&c, 0, sizeof c);
    c.cs = s.cellSize;
    c.ch = s.cellHeight;
    c.walkableSlopeAngle = s.agentMaxSlope;
    // Recast needs at least 3 cells of headroom to tell floor from ceiling.
    c.walkableHeight = std::max(3, static_cast<int>(std::ceil(s.agentHeight / s.cellHeight)));
    c.walkableClimb = static_cast<int>(std::floor(s.agentMaxClimb / s.cellHeight));
    c.walkableRadius = static_cast<int>(std::ceil(s.agentRadius / s.cellSize));
    c.maxEdgeLen = static_cast<int>(s.maxEdgeLength / s.cellSize);
    c.maxSimplificationError = s.maxEdgeError;
    c.minRegionArea = static_cast<int>(s.minRegionSize * s.minRegionSize);
    c.mergeRegionArea = static_cast<int>(s.mergeRegionSize * s.mergeRegionSize);
    c.maxVertsPerPoly = DT_VERTS_PER_POLYGON;
    // Recast takes 0 (no detail sampling) or at least 0.9 world units.
    const float sampleDistance = s.cellSize * s.detailSampleDistance;
    c.detailSampleDist = sampleDistance < 0.9f ? 0 : sampleDistance;
    c.detailSampleMaxError = s.cellHeight * s.detailSampleMaxError;
    rcVcopy(c.bmin, bmin);
    rcVcopy(c.bmax, bmax);
    return c;
}

}  // namespace

NavMesh::~NavMesh() {
    dtFreeNavMeshQuery(query_);
    dtFreeNavMesh(mesh_);
}

std::unique_ptr<NavMesh> NavMesh::build(const NavMeshGeometry& geometry, const NavMeshBuildSettings& settings) {
    const auto started = std::chrono::steady_clock::now();
    if (const char* why = invalidSetting(settings)) {
        Debug::logError(std::string("navmesh: not built: ") + why);
        return nullptr;
    }
    if (geometry.empty()) {
        Debug::logError("navmesh: not built: there are no triangles");
        return nullptr;
    }
    const float* verts = geometry.vertices().data();
    const int nverts = static_cast<int>(geometry.vertices().size() / 3);
    const int* tris = geometry.indices().data();
    const int ntris = static_cast<int>(geometry.triangleCount());

    float bmin[3], bmax[3];
    rcCalcBounds(verts, nverts, bmin, bmax);
    rcConfig cfg = makeConfig(settings, bmin, bmax);
    rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &cfg.width, &cfg.height);
    const long long cells = static_cast<long long>(cfg.width) * cfg.height;
    if (cfg.width <= 0 || cfg.height <= 0 || cells > kMaxCells || cfg.width >= 0xffff || cfg.height >= 0xffff) {
        Debug::logError(format("navmesh: not built: the level is %.0f x %.0f cells; one tile takes at most 4096 x 4096",
                               cfg.width, cfg.height));
        return nullptr;
    }

    BuildContext ctx;

    // 1. Solid heightfield. Walkable sources keep Recast's slope test; obstacle
    // triangles stay RC_NULL_AREA, so their faces are never ground.
    RecastPtr<rcHeightfield> solid(rcAllocHeightfield());
    if (!solid || !rcCreateHeightfield(&ctx, *solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch))
        return nullptr;
    std::vector<unsigned char> areas(static_cast<size_t>(ntris), RC_NULL_AREA);
    {
        std::vector<int> walkableTris;
        std::vector<size_t> walkableIndex;
        for (int t = 0; t < ntris; ++t)
            if (geometry.walkable()[static_cast<size_t>(t)]) {
                walkableTris.insert(walkableTris.end(), tris + 3 * t, tris + 3 * t + 3);
                walkableIndex.push_back(static_cast<size_t>(t));
            }
        std::vector<unsigned char> marked(walkableIndex.size(), RC_NULL_AREA);
        rcMarkWalkableTriangles(&ctx, cfg.walkableSlopeAngle, verts, nverts, walkableTris.data(),
                                static_cast<int>(walkableIndex.size()), marked.data());
        for (size_t i = 0; i < walkableIndex.size(); ++i) areas[walkableIndex[i]] = marked[i];
    }
    if (!rcRasterizeTriangles(&ctx, verts, nverts, tris, areas.data(), ntris, *solid, cfg.walkableClimb))
        return nullptr;
    rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *solid);
    rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid);
    rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *solid);

    // 2. Compact heightfield of open space, shrunk by the agent radius so a
    // path along an edge keeps the agent's body off the wall.
    RecastPtr<rcCompactHeightfield> chf(rcAllocCompactHeightfield());
    if (!chf || !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid, *chf))
        return nullptr;
    solid.reset();
    // Span merging can still hand a low obstacle's top the floor's walkable
    // flag, and a tall hollow box keeps open floor inside it. So the footprint
    // of every obstacle face is cleared near that face's height (within a
    // climb): the floor inside and under it, and its top, go. Before erosion,
    // so walkable ground also keeps the agent radius off the obstacle.
    for (int t = 0; t < ntris; ++t) {
        if (geometry.walkable()[static_cast<size_t>(t)]) continue;
        float tri[9];
        float lo = verts[3 * tris[3 * t] + 1], hi = lo;
        for (int k = 0; k < 3; ++k) {
            rcVcopy(tri + 3 * k, verts + 3 * tris[3 * t + k]);
            lo = std::min(lo, tri[3 * k + 1]);
            hi = std::max(hi, tri[3 * k + 1]);
        }
        rcMarkConvexPolyArea(&ctx, tri, 3, lo - settings.agentMaxClimb, hi + settings.agentMaxClimb, RC_NULL_AREA,
                             *chf);
    }
    for (const NavMeshGeometry::SolidVolume& v : geometry.solidVolumes())
        rcMarkConvexPolyArea(&ctx, v.outline.data(), static_cast<int>(v.outline.size() / 3),
                             v.bottom - settings.agentMaxClimb, v.top + settings.agentMaxClimb, RC_NULL_AREA, *chf);
    if (cfg.walkableRadius > 0 && !rcErodeWalkableArea(&ctx, cfg.walkableRadius, *chf)) return nullptr;

    // 3. Regions by watershed: the best polygons for open arenas, the usual case here.
    if (!rcBuildDistanceField(&ctx, *chf)) return nullptr;
    if (!rcBuildRegions(&ctx, *chf, 0, cfg.minRegionArea, cfg.mergeRegionArea)) return nullptr;

    // 4. Contours, 5. polygons, 6. height detail.
    RecastPtr<rcContourSet> cset(rcAllocContourSet());
    if (!cset || !rcBuildContours(&ctx, *chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *cset)) return nullptr;
    RecastPtr<rcPolyMesh> pmesh(rcAllocPolyMesh());
    if (!pmesh || !rcBuildPolyMesh(&ctx, *cset, cfg.maxVertsPerPoly, *pmesh)) return nullptr;
    RecastPtr<rcPolyMeshDetail> dmesh(rcAllocPolyMeshDetail());
    if (!dmesh ||
        !rcBuildPolyMeshDetail(&ctx, *pmesh, *chf, cfg.detailSampleDist, cfg.detailSampleMaxError, *dmesh))
        return nullptr;
    chf.reset();
    cset.reset();
    if (pmesh->npolys == 0) {
        Debug::logError("navmesh: not built: no ground is walkable for an agent of this size");
        return nullptr;
    }
    for (int i = 0; i < pmesh->npolys; ++i) pmesh->flags[i] = pmesh->areas[i] == RC_WALKABLE_AREA ? kWalkFlag : 0;

    // Recast rounds each surface up to the top of its voxel, from 0 to one cell
    // height too high (a floor at the level's lowest point always a full cell).
    // Lowering the tile by half a cell centres that error, so agents' feet stay
    // within half a cell height of the real ground.
    // The height detail also comes out a further cell up from the polygon
    // corners it was made from, and Detour mixes the two: it comes down that
    // cell as well, or small steps inside a polygon float above their voxels.
    const float lower = cfg.ch * 0.5f;
    for (int i = 0; i < dmesh->nverts; ++i) dmesh->verts[3 * i + 1] -= cfg.ch + lower;

    // 7. The Detour tile.
    dtNavMeshCreateParams params;
    std::memset(&params, 0, sizeof params);
    params.verts = pmesh->verts;
    params.vertCount = pmesh->nverts;
    params.polys = pmesh->polys;
    params.polyAreas = pmesh->areas;
    params.polyFlags = pmesh->flags;
    params.polyCount = pmesh->npolys;
    params.nvp = pmesh->nvp;
    params.detailMeshes = dmesh->meshes;
    params.detailVerts = dmesh->verts;
    params.detailVertsCount = dmesh->nverts;
    params.detailTris = dmesh->tris;
    params.detailTriCount = dmesh->ntris;
    params.walkableHeight = settings.agentHeight;
    params.walkableRadius = settings.agentRadius;
    params.walkableClimb = settings.agentMaxClimb;
    rcVcopy(params.bmin, pmesh->bmin);
    rcVcopy(params.bmax, pmesh->bmax);
    params.bmin[1] -= lower;  // the polygon corners are relative to it
    params.bmax[1] -= lower;
    params.cs = cfg.cs;
    params.ch = cfg.ch;
    params.buildBvTree = true;
    unsigned char* raw = nullptr;
    int rawSize = 0;
    if (!dtCreateNavMeshData(&params, &raw, &rawSize)) {
        Debug::logError(format("navmesh: not built: Detour refused the tile (%.0f vertices, %.0f polygons)",
                               pmesh->nverts, pmesh->npolys));
        return nullptr;
    }
    auto data = std::make_shared<std::vector<unsigned char>>(raw, raw + rawSize);
    dtFree(raw);

    auto mesh = fromTileData(std::move(data));
    if (mesh) {
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
        Debug::log(format("navmesh: built %.0f polygons from %.0f triangles (%.0f x %.0f cells) in %.1f ms",
                          mesh->polygonCount(), ntris, cfg.width, cfg.height, ms));
    }
    return mesh;
}

std::unique_ptr<NavMesh> NavMesh::fromTileData(TileData data) {
    if (!data || data->size() < sizeof(dtMeshHeader)) {
        Debug::logError("navmesh: no tile data");
        return nullptr;
    }
    dtMeshHeader header;
    std::memcpy(&header, data->data(), sizeof header);
    if (header.magic != DT_NAVMESH_MAGIC || header.version != DT_NAVMESH_VERSION) {
        Debug::logError("navmesh: the tile data is not a Detour tile of this version");
        return nullptr;
    }
    std::unique_ptr<NavMesh> m(new NavMesh());
    m->mesh_ = dtAllocNavMesh();
    m->query_ = dtAllocNavMeshQuery();
    if (!m->mesh_ || !m->query_) return nullptr;
    // Detour writes its links into the tile, so each mesh gets a copy of its
    // own and the pristine bytes stay shareable.
    const int size = static_cast<int>(data->size());
    auto* copy = static_cast<unsigned char*>(dtAlloc(data->size(), DT_ALLOC_PERM));
    if (!copy) return nullptr;
    std::memcpy(copy, data->data(), data->size());
    if (dtStatusFailed(m->mesh_->init(copy, size, DT_TILE_FREE_DATA))) {
        dtFree(copy);  // a failed init does not take the tile
        Debug::logError("navmesh: Detour could not load the tile");
        return nullptr;
    }
    if (dtStatusFailed(m->query_->init(m->mesh_, kMaxQueryNodes))) {
        Debug::logError("navmesh: Detour could not make a query");
        return nullptr;
    }
    m->filter_ = std::make_unique<dtQueryFilter>();
    m->polygons_ = header.polyCount;
    m->data_ = std::move(data);
    return m;
}

bool NavMesh::samplePosition(const Vec3& position, float maxDistance, Vec3& out) const {
    if (!finite(position) || !std::isfinite(maxDistance) || maxDistance < 0) {
        Debug::logError("navmesh: samplePosition needs a finite position and a distance >= 0");
        return false;
    }
    const float extents[3] = {maxDistance, maxDistance, maxDistance};
    dtPolyRef ref = 0;
    float nearest[3];
    if (dtStatusFailed(query_->findNearestPoly(&position.x, extents, filter_.get(), &ref, nearest)) || !ref)
        return false;
    const Vec3 p(nearest[0], nearest[1], nearest[2]);
    // The search is a box; the promise is a sphere.
    if (glm::distance(p, position) > maxDistance + 1e-4f) return false;
    out = p;
    return true;
}

bool NavMesh::findPath(const Vec3& from, const Vec3& to, std::vector<Vec3>& corners) const {
    corners.clear();
    if (!finite(from) || !finite(to)) {
        Debug::logError("navmesh: findPath needs finite ends");
        return false;
    }
    dtPolyRef startRef = 0, endRef = 0;
    float start[3], end[3];
    query_->findNearestPoly(&from.x, kPathEndSearch, filter_.get(), &startRef, start);
    query_->findNearestPoly(&to.x, kPathEndSearch, filter_.get(), &endRef, end);
    if (!startRef || !endRef) return false;

    dtPolyRef path[kMaxPathPolys];
    int count = 0;
    const dtStatus status = query_->findPath(startRef, endRef, start, end, filter_.get(), path, &count, kMaxPathPolys);
    if (dtStatusFailed(status) || count == 0) return false;
    const bool complete = !dtStatusDetail(status, DT_PARTIAL_RESULT) && path[count - 1] == endRef;
    // A partial walk ends in its last polygon, at the point nearest the goal.
    if (!complete) query_->closestPointOnPoly(path[count - 1], end, end, nullptr);

    float straight[kMaxCorners * 3];
    int n = 0;
    query_->findStraightPath(start, end, path, count, straight, nullptr, nullptr, &n, kMaxCorners);
    corners.reserve(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) corners.emplace_back(straight[3 * i], straight[3 * i + 1], straight[3 * i + 2]);
    return complete;
}

bool NavMesh::raycast(const Vec3& from, const Vec3& to, Vec3& hit) const {
    hit = from;
    if (!finite(from) || !finite(to)) {
        Debug::logError("navmesh: raycast needs finite ends");
        return false;
    }
    dtPolyRef startRef = 0;
    float start[3];
    query_->findNearestPoly(&from.x, kPathEndSearch, filter_.get(), &startRef, start);
    if (!startRef) return false;
    float t = 0;
    float normal[3];
    dtPolyRef visited[kMaxPathPolys];
    int nvisited = 0;
    if (dtStatusFailed(query_->raycast(startRef, start, &to.x, filter_.get(), &t, normal, visited, &nvisited,
                                       kMaxPathPolys)))
        return false;
    const Vec3 s(start[0], start[1], start[2]);
    if (t >= 1.0f) {
        hit = to;
        return false;
    }
    hit = s + (to - s) * t;
    return true;
}

}  // namespace engine
