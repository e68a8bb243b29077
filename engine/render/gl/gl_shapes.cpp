/*
 * Generates each shape's vertices and triangle indices in memory, with no GL calls. buildShape()
 * picks a generator by the mesh's kind; the generators append to a Builder, whose vertex() hands
 * back the index that quad() or a cap triangle then uses. Vertices are repeated wherever a normal
 * or a texture coordinate has to jump, such as at a box's edges, a cylinder's rims and the seam of
 * a sphere.
 */
#include "engine/render/gl/gl_shapes.hpp"

#include <cmath>

namespace engine::gl {

namespace {

constexpr float kPi = 3.14159265358979f;

struct Builder {
    ShapeGeometry g;
    // The returned index counts whole vertices: after the first one the array holds 8 floats, so 8
    // / 8 - 1 = 0.
    uint32_t vertex(Vec3 p, Vec3 n, Vec2 uv) {
        g.vertices.insert(g.vertices.end(), {p.x, p.y, p.z, n.x, n.y, n.z, uv.x, uv.y});
        return static_cast<uint32_t>(g.vertices.size() / ShapeGeometry::kFloatsPerVertex - 1);
    }
    // Corners go round the edge in order; the two triangles share the diagonal from a to c.
    void quad(uint32_t a, uint32_t b, uint32_t c, uint32_t d) { g.indices.insert(g.indices.end(), {a, b, c, a, c, d}); }
};

ShapeGeometry box(Vec3 center, Vec3 size) {
    Builder b;
    const Vec3 h = size * 0.5f;
    const Vec3 normals[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (const Vec3& n : normals) {
        // The face's right and up as seen from outside it (left-handed:
        // right = up × forward), so a picture on any face reads upright and unmirrored.
        const Vec3 up = std::abs(n.y) > 0.5f ? Vec3(0, 0, 1) : Vec3(0, 1, 0);
        const Vec3 right = glm::cross(up, -n);
        // sr and su are -1 or 1. On the +X face right is +Z, so corner(-1, -1) lies at +X, -Y, -Z
        // of the half size and takes texture coordinates (0, 1), the picture's bottom left.
        auto corner = [&](float sr, float su) {
            // Texture rows run top to bottom.
            return b.vertex(center + h * (n + right * sr + up * su), n, {(sr + 1) * 0.5f, (1 - su) * 0.5f});
        };
        const uint32_t i0 = corner(-1, -1), i1 = corner(1, -1), i2 = corner(1, 1), i3 = corner(-1, 1);
        b.quad(i0, i1, i2, i3);
    }
    return b.g;
}

ShapeGeometry plane() {
    Builder b;
    // The vertex() calls below may run in any order, as C++ leaves argument order open; each
    // returns its own index, so the quad still joins the right corners.
    const Vec3 n{0, 1, 0};
    // Seen from above with +Z up the picture, as the box's top face.
    b.quad(b.vertex({-5, 0, -5}, n, {0, 1}), b.vertex({5, 0, -5}, n, {1, 1}), b.vertex({5, 0, 5}, n, {1, 0}),
           b.vertex({-5, 0, 5}, n, {0, 0}));
    return b.g;
}

ShapeGeometry cylinder() {
    Builder b;
    constexpr int kSides = 24;
    const float r = 0.5f;
    // Each side has four vertices of its own, so the last one ends at u = 1 instead of running
    // back to 0. The normals follow the angle, not the flat side, which makes neighbouring sides
    // shade as one curve.
    for (int i = 0; i < kSides; ++i) {
        const float a0 = 2 * kPi * static_cast<float>(i) / kSides, a1 = 2 * kPi * static_cast<float>(i + 1) / kSides;
        const Vec3 n0{std::cos(a0), 0, std::sin(a0)}, n1{std::cos(a1), 0, std::sin(a1)};
        const float u0 = static_cast<float>(i) / kSides, u1 = static_cast<float>(i + 1) / kSides;
        b.quad(b.vertex(n0 * r + Vec3(0, -1, 0), n0, {u0, 0}), b.vertex(n1 * r + Vec3(0, -1, 0), n1, {u1, 0}),
               b.vertex(n1 * r + Vec3(0, 1, 0), n1, {u1, 1}), b.vertex(n0 * r + Vec3(0, 1, 0), n0, {u0, 1}));
    }
    // Both caps list their triangles in the same turning direction, so from outside one is
    // clockwise and the other counter-clockwise. Face culling would hide one of them.
    for (float y : {-1.0f, 1.0f}) {
        const Vec3 n{0, y, 0};
        const uint32_t c = b.vertex({0, y, 0}, n, {0.5f, 0.5f});
        for (int i = 0; i < kSides; ++i) {
            const float a0 = 2 * kPi * static_cast<float>(i) / kSides, a1 = 2 * kPi * static_cast<float>(i + 1) / kSides;
            const uint32_t p0 = b.vertex({r * std::cos(a0), y, r * std::sin(a0)}, n,
                                         {0.5f + 0.5f * std::cos(a0), 0.5f + 0.5f * std::sin(a0)});
            const uint32_t p1 = b.vertex({r * std::cos(a1), y, r * std::sin(a1)}, n,
                                         {0.5f + 0.5f * std::cos(a1), 0.5f + 0.5f * std::sin(a1)});
            b.g.indices.insert(b.g.indices.end(), {c, p0, p1});
        }
    }
    return b.g;
}

ShapeGeometry sphere() {
    Builder b;
    constexpr int kRings = 12, kSegments = 20;
    for (int ring = 0; ring <= kRings; ++ring) {
        const float phi = kPi * static_cast<float>(ring) / kRings;
        // The last segment repeats the first one's position with u = 1, giving 21 vertices a ring
        // and 13 rings, 273 in all.
        for (int seg = 0; seg <= kSegments; ++seg) {
            const float theta = 2 * kPi * static_cast<float>(seg) / kSegments;
            const Vec3 n{std::sin(phi) * std::cos(theta), std::cos(phi), std::sin(phi) * std::sin(theta)};
            b.vertex(n * 0.5f, n, {static_cast<float>(seg) / kSegments, 1.0f - static_cast<float>(ring) / kRings});
        }
    }
    for (int ring = 0; ring < kRings; ++ring)
        for (int seg = 0; seg < kSegments; ++seg) {
            // For ring 1, segment 0, a is 21 and c, directly below it, is 42. At the poles a whole
            // ring falls on one point, so one triangle of each quad there has no area.
            const uint32_t a = static_cast<uint32_t>(ring * (kSegments + 1) + seg);
            const uint32_t c = a + kSegments + 1;
            b.quad(a, a + 1, c + 1, c);
        }
    return b.g;
}

}  // namespace

ShapeGeometry buildShape(const Mesh& mesh) {
    switch (mesh.kind) {
        case Mesh::Kind::Box: return box(Vec3(0), Vec3(1));
        case Mesh::Kind::Plane: return plane();
        case Mesh::Kind::Cylinder: return cylinder();
        case Mesh::Kind::Sphere: return sphere();
        case Mesh::Kind::Custom: break;
    }
    // Bounds from (0, 0, 0) to (2, 4, 2) give a box centred on (1, 2, 1) with half size (1, 2, 1),
    // which reaches exactly from min to max.
    const Vec3 size = mesh.bounds.max - mesh.bounds.min;
    return box((mesh.bounds.min + mesh.bounds.max) * 0.5f, size);
}

}  // namespace engine::gl
