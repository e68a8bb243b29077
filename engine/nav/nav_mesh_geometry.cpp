/*
 * Collects world-space triangles into flat arrays and hashes them together with the build
 * settings. Boxes become twelve triangles and take the same path as meshes; an obstacle box also
 * leaves a solid volume, its convex outline and height range. Triangles are checked whole before
 * they are stored, so the vertex, index and flag arrays stay in step. The hash follows insertion
 * order, so the same sources added in another order give another fingerprint.
 */
#include "engine/nav/nav_mesh_geometry.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace engine {

namespace {

bool finite(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// FNV-1a, 64-bit: cheap, and collisions between real levels are not a concern.
class Fnv {
public:
    void bytes(const void* data, size_t n) {
        const auto* p = static_cast<const unsigned char*>(data);
        for (size_t i = 0; i < n; ++i) {
            h_ ^= p[i];
            h_ *= 0x100000001b3ull;
        }
    }
    template <class T>
    void value(const T& v) {
        // Hashes the raw bytes, so T must have no padding; 0.0f and -0.0f count as different.
        bytes(&v, sizeof v);
    }
    uint64_t result() const { return h_; }

private:
    uint64_t h_ = 0xcbf29ce484222325ull;
};

// Positive when o, a, b turn counter-clockwise, zero when they lie on one line: (0,0), (1,0),
// (0,1) gives 1 * 1 - 0 * 0 = 1.
float cross(const Vec2& o, const Vec2& a, const Vec2& b) { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); }

// The world outline and height range of a box from its local corners
// (Andrew's monotone chain over the corners seen from above).
NavMeshGeometry::SolidVolume solidOf(const std::vector<Vec3>& corners, const Mat4& toWorld) {
    // A tilted box is kept as the upright prism around it, which takes in more room than the box
    // itself. The corners must not be empty, as p.size() - 1 below would wrap.
    NavMeshGeometry::SolidVolume s;
    std::vector<Vec2> p;
    s.bottom = std::numeric_limits<float>::max();
    s.top = std::numeric_limits<float>::lowest();
    for (const Vec3& c : corners) {
        const Vec3 w(toWorld * Vec4(c, 1.0f));
        p.emplace_back(w.x, w.z);
        s.bottom = std::min(s.bottom, w.y);
        s.top = std::max(s.top, w.y);
    }
    // The chain needs the points in order of x, then z (held in y here); this also puts equal
    // points side by side.
    std::sort(p.begin(), p.end(), [](const Vec2& a, const Vec2& b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
    std::vector<Vec2> hull(2 * p.size());
    size_t k = 0;
    // Lower chain, left to right. Popping on zero as well drops repeated and in-line points: the
    // eight corners of an upright box fall in pairs on four points, and four remain.
    for (size_t i = 0; i < p.size(); ++i) {
        while (k >= 2 && cross(hull[k - 2], hull[k - 1], p[i]) <= 0) --k;
        hull[k++] = p[i];
    }
    // Upper chain, back from the last point but one; the bound keeps it from popping the finished
    // lower chain.
    for (size_t i = p.size() - 1, lower = k + 1; i-- > 0;) {
        while (k >= lower && cross(hull[k - 2], hull[k - 1], p[i]) <= 0) --k;
        hull[k++] = p[i];
    }
    // The upper chain ends on the starting point again, so the last entry goes.
    hull.resize(k > 1 ? k - 1 : k);
    for (const Vec2& h : hull) s.outline.insert(s.outline.end(), {h.x, 0.0f, h.y});
    return s;
}

}  // namespace

size_t NavMeshGeometry::addTriangles(const std::vector<Vec3>& vertices, const std::vector<int>& indices,
                                     const Mat4& toWorld, bool walkable) {
    // A mirroring transform turns faces inside out; swap two corners so the
    // normals still point the way they did in local space.
    const bool mirrored = glm::determinant(glm::mat3(toWorld)) < 0;
    const size_t triangles = indices.size() / 3;
    // One or two indices left at the end count as one left-out triangle: 7 indices make 2
    // triangles and 1 skipped.
    size_t skipped = indices.size() % 3 != 0 ? 1 : 0;
    for (size_t t = 0; t < triangles; ++t) {
        std::array<Vec3, 3> corner;
        bool ok = true;
        for (size_t k = 0; k < 3 && ok; ++k) {
            const int i = indices[3 * t + k];
            ok = i >= 0 && static_cast<size_t>(i) < vertices.size();
            if (ok) {
                corner[k] = Vec3(toWorld * Vec4(vertices[static_cast<size_t>(i)], 1.0f));
                // Checked after the transform, so a bad matrix or an overflow is caught too.
                ok = finite(corner[k]);
            }
        }
        if (!ok) {
            ++skipped;
            continue;
        }
        if (mirrored) std::swap(corner[1], corner[2]);
        // Corners are not shared between triangles: after two of them 18 floats are stored, so the
        // next takes indices 6, 7 and 8.
        const int base = static_cast<int>(vertices_.size() / 3);
        for (const Vec3& c : corner) {
            vertices_.push_back(c.x);
            vertices_.push_back(c.y);
            vertices_.push_back(c.z);
        }
        indices_.insert(indices_.end(), {base, base + 1, base + 2});
        walkable_.push_back(walkable ? 1 : 0);
    }
    return skipped;
}

size_t NavMeshGeometry::addBox(const Vec3& center, const Vec3& size, const Mat4& toWorld, bool walkable) {
    // Zero is allowed and gives a flat box.
    if (!finite(center) || !finite(size) || size.x < 0 || size.y < 0 || size.z < 0) return 12;
    const Vec3 h = size * 0.5f;
    std::vector<Vec3> v;
    v.reserve(8);
    // Corner i has +x when bit 0 is set, +y for bit 1, +z for bit 2.
    for (int i = 0; i < 8; ++i)
        v.push_back(center + Vec3((i & 1) ? h.x : -h.x, (i & 2) ? h.y : -h.y, (i & 4) ? h.z : -h.z));
    // Each face clockwise seen from outside, so every normal points outwards.
    const std::vector<int> faces = {
        2, 6, 7, 2, 7, 3,  // top (+y)
        0, 1, 5, 0, 5, 4,  // bottom (-y)
        1, 3, 7, 1, 7, 5,  // +x
        0, 4, 6, 0, 6, 2,  // -x
        4, 5, 7, 4, 7, 6,  // +z
        0, 2, 3, 0, 3, 1,  // -z
    };
    const size_t skipped = addTriangles(v, faces, toWorld, walkable);
    // The faces use all eight corners, so nothing skipped means each corner is finite in the world
    // and fit for the outline.
    if (!walkable && skipped == 0) solids_.push_back(solidOf(v, toWorld));
    return skipped;
}

uint64_t NavMeshGeometry::fingerprint(const NavMeshBuildSettings& s) const {
    Fnv f;
    // This one length settles the other two arrays: nine floats go with three indices and one
    // flag.
    f.value(vertices_.size());
    f.bytes(vertices_.data(), vertices_.size() * sizeof(float));
    f.bytes(indices_.data(), indices_.size() * sizeof(int));
    f.bytes(walkable_.data(), walkable_.size());
    // An obstacle mesh can hold the same triangles as an obstacle box; the solids tell them apart.
    for (const SolidVolume& v : solids_) {
        f.bytes(v.outline.data(), v.outline.size() * sizeof(float));
        f.value(v.bottom);
        f.value(v.top);
    }
    // Each build setting must be listed here, or changing it would bring back a cached mesh made
    // with the old value.
    for (float x : {s.cellSize, s.cellHeight, s.agentRadius, s.agentHeight, s.agentMaxClimb, s.agentMaxSlope,
                    s.minRegionSize, s.mergeRegionSize, s.maxEdgeLength, s.maxEdgeError, s.detailSampleDistance,
                    s.detailSampleMaxError})
        f.value(x);
    return f.result();
}

}  // namespace engine
