/*
 * Turns simple shapes into indexed triangles, kept in separate lists for each material. material()
 * opens a list, use() selects it together with a joint, and the shape methods then add to it
 * through vertex() and tri() until the next use(). Vertex numbers count within one material's
 * list, so a shape must be finished before the material changes. Joints form a tree of plain
 * offsets, which restPlace() adds up. Curved shapes repeat their first column of vertices at the
 * end, so texture coordinates can run from 0 to 1 without a jump back.
 */
#include "tools/models/model_kit.hpp"

#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

namespace tools {

namespace {
constexpr float kPi = 3.14159265358979f;

Vec3 transformPoint(const Mat4& m, Vec3 p) { return Vec3(m * Vec4(p, 1)); }
// The inverse transpose keeps normals at right angles to surfaces under uneven scale: with X
// doubled, (1, 1, 0) leans to (0.5, 1, 0) before normalizing. A zero result falls back to straight
// up.
Vec3 transformNormal(const Mat4& m, Vec3 n) {
    const Vec3 t = glm::transpose(glm::inverse(glm::mat3(m))) * n;
    return glm::length(t) > 0 ? glm::normalize(t) : Vec3(0, 1, 0);
}
}  // namespace

Mat4 at(Vec3 position, Vec3 degrees, Vec3 scale) {
    return glm::translate(Mat4(1.0f), position) * glm::mat4_cast(engine::quatFromEuler(degrees)) *
           glm::scale(Mat4(1.0f), scale);
}

int ModelKit::material(const std::string& name, Vec4 color, Vec3 emission) {
    materials_.push_back({name, color, emission});
    vertices_.emplace_back();
    indices_.emplace_back();
    return static_cast<int>(materials_.size() - 1);
}

// Leaving out joint sets it back to 0, so on a creature it has to be given again at each material
// change. material must be a number that material() returned; it isn't checked.
ModelKit& ModelKit::use(int material, int joint) {
    material_ = material;
    joint_ = joint;
    return *this;
}

uint32_t ModelKit::vertex(Vec3 p, Vec3 n, Vec2 uv) {
    auto& v = vertices_[static_cast<size_t>(material_)];
    v.push_back({p, n, uv, joint_});
    return static_cast<uint32_t>(v.size() - 1);
}

void ModelKit::tri(uint32_t a, uint32_t b, uint32_t c) {
    indices_[static_cast<size_t>(material_)].insert(indices_[static_cast<size_t>(material_)].end(), {a, b, c});
}

void ModelKit::quad(Vec3 a, Vec3 b, Vec3 c, Vec3 d) {
    const Vec3 n = glm::normalize(glm::cross(b - a, d - a));
    const uint32_t i0 = vertex(a, n, {0, 0}), i1 = vertex(b, n, {1, 0}), i2 = vertex(c, n, {1, 1}),
                   i3 = vertex(d, n, {0, 1});
    tri(i0, i1, i2);
    tri(i0, i2, i3);
}

// Each face gets four vertices of its own, 24 in all, so that edges stay sharp. center is applied
// before place: a rotation in place swings the box about the model's origin, not about its own
// middle.
void ModelKit::plainBox(Vec3 center, Vec3 size, const Mat4& place) {
    const Vec3 h = size * 0.5f;
    const Vec3 normals[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (const Vec3& n : normals) {
        const Vec3 u = std::abs(n.y) > 0.5f ? Vec3(1, 0, 0) : Vec3(0, 1, 0);
        const Vec3 v = glm::cross(n, u);
        const Vec3 nn = transformNormal(place, n);
        const Vec3 corners[4] = {center + h * (n - u - v), center + h * (n + u - v), center + h * (n + u + v),
                                 center + h * (n - u + v)};
        uint32_t id[4];
        for (int k = 0; k < 4; ++k)
            id[k] = vertex(transformPoint(place, corners[k]), nn, {k == 1 || k == 2 ? 1.0f : 0.0f, k >= 2 ? 1.0f : 0.0f});
        tri(id[0], id[1], id[2]);
        tri(id[0], id[2], id[3]);
    }
}

void ModelKit::box(Vec3 center, Vec3 size, float bevel, const Mat4& place) {
    // The cap keeps the inset boxes from vanishing: a side of 0.02 limits the bevel to 0.009,
    // leaving 0.002. A zero or negative bevel gives a plain box.
    const float b = std::min(bevel, 0.45f * std::min(size.x, std::min(size.y, size.z)));
    if (b <= 0) return plainBox(center, size, place);
    // Three boxes, each inset on two axes: the edges read as chamfers.
    plainBox(center, size - Vec3(0, 2 * b, 2 * b), place);
    plainBox(center, size - Vec3(2 * b, 0, 2 * b), place);
    plainBox(center, size - Vec3(2 * b, 2 * b, 0), place);
}

void ModelKit::tube(Vec3 a, Vec3 b, float ra, float rb, int sides) {
    const Vec3 axis = b - a;
    const float length = glm::length(axis);
    if (length <= 0) return;
    const Vec3 dir = axis / length;
    // side needs a reference axis that isn't close to dir, or the cross product shrinks towards
    // zero; near-vertical tubes use X instead of Y.
    const Vec3 side = std::abs(dir.y) < 0.9f ? glm::normalize(glm::cross(dir, Vec3(0, 1, 0)))
                                             : glm::normalize(glm::cross(dir, Vec3(1, 0, 0)));
    const Vec3 up = glm::cross(side, dir);
    // Tilts the normals to suit the taper: from radius 0.06 to 0.02 over 0.4 the slope is 0.1,
    // leaning towards b.
    const float slope = (ra - rb) / length;
    std::vector<uint32_t> ringA, ringB;
    for (int i = 0; i <= sides; ++i) {
        const float t = 2 * kPi * static_cast<float>(i) / static_cast<float>(sides);
        const Vec3 radial = side * std::cos(t) + up * std::sin(t);
        const Vec3 n = glm::normalize(radial + dir * slope);
        const float u = static_cast<float>(i) / static_cast<float>(sides);
        ringA.push_back(vertex(a + radial * ra, n, {u, 0}));
        ringB.push_back(vertex(b + radial * rb, n, {u, 1}));
    }
    for (int i = 0; i < sides; ++i) {
        tri(ringA[i], ringB[i + 1], ringB[i]);
        tri(ringA[i], ringA[i + 1], ringB[i + 1]);
    }
    // Caps.
    for (int end = 0; end < 2; ++end) {
        const Vec3 c = end ? b : a;
        const float r = end ? rb : ra;
        if (r <= 0) continue;
        const Vec3 n = end ? dir : -dir;
        const uint32_t mid = vertex(c, n, {0.5f, 0.5f});
        std::vector<uint32_t> ring;
        for (int i = 0; i <= sides; ++i) {
            const float t = 2 * kPi * static_cast<float>(i) / static_cast<float>(sides);
            ring.push_back(vertex(c + (side * std::cos(t) + up * std::sin(t)) * r, n,
                                  {0.5f + 0.5f * std::cos(t), 0.5f + 0.5f * std::sin(t)}));
        }
        for (int i = 0; i < sides; ++i) end ? tri(mid, ring[i], ring[i + 1]) : tri(mid, ring[i + 1], ring[i]);
    }
}

// Each pair of neighbouring points makes a separate band, smooth round the axis and creased
// between bands. List points from the bottom up so the triangles face out; a first and last radius
// of 0 closes the ends. Fewer than two points draw nothing.
void ModelKit::lathe(const std::vector<Vec2>& profile, int sides, const Mat4& place) {
    for (size_t k = 0; k + 1 < profile.size(); ++k) {
        const Vec2 p0 = profile[k], p1 = profile[k + 1];
        const Vec2 d = p1 - p0;
        // The profile's outward normal, turned with the ring.
        Vec2 pn = glm::length(d) > 0 ? glm::normalize(Vec2(d.y, -d.x)) : Vec2(1, 0);
        // A downward segment gives a normal pointing in, and this turns it out again: (1, 1) to
        // (1, 0) gives (-1, 0), then (1, 0).
        if (pn.x < 0 && p0.x + p1.x > 0 && d.y < 0) pn = -pn;
        std::vector<uint32_t> r0, r1;
        for (int i = 0; i <= sides; ++i) {
            const float t = 2 * kPi * static_cast<float>(i) / static_cast<float>(sides);
            const Vec3 radial(std::cos(t), 0, std::sin(t));
            const Vec3 n = transformNormal(place, radial * pn.x + Vec3(0, pn.y, 0));
            const float u = static_cast<float>(i) / static_cast<float>(sides);
            r0.push_back(vertex(transformPoint(place, radial * p0.x + Vec3(0, p0.y, 0)), n, {u, static_cast<float>(k)}));
            r1.push_back(vertex(transformPoint(place, radial * p1.x + Vec3(0, p1.y, 0)), n, {u, static_cast<float>(k + 1)}));
        }
        for (int i = 0; i < sides; ++i) {
            tri(r0[i], r1[i], r1[i + 1]);
            tri(r0[i], r1[i + 1], r0[i + 1]);
        }
    }
}

// Each end is a fan from the first point, hence the convex outline. Go counter-clockwise in X-Y
// for outward walls, and don't repeat a point: a zero-length edge leaves quad() no normal.
void ModelKit::extrude(const std::vector<Vec2>& outline, float depth, const Mat4& place) {
    const size_t n = outline.size();
    if (n < 3) return;
    const float h = depth * 0.5f;
    for (int side = 0; side < 2; ++side) {
        const float z = side ? h : -h;
        const Vec3 nn = transformNormal(place, Vec3(0, 0, side ? 1.0f : -1.0f));
        std::vector<uint32_t> ids;
        for (const Vec2& p : outline) ids.push_back(vertex(transformPoint(place, Vec3(p, z)), nn, p));
        for (size_t i = 1; i + 1 < n; ++i) side ? tri(ids[0], ids[i], ids[i + 1]) : tri(ids[0], ids[i + 1], ids[i]);
    }
    for (size_t i = 0; i < n; ++i) {
        const Vec2 a = outline[i], b = outline[(i + 1) % n];
        quad(transformPoint(place, Vec3(a, -h)), transformPoint(place, Vec3(b, -h)), transformPoint(place, Vec3(b, h)),
             transformPoint(place, Vec3(a, h)));
    }
}

void ModelKit::ellipsoid(Vec3 center, Vec3 radii, int rings, int segments) {
    std::vector<uint32_t> ids;
    for (int r = 0; r <= rings; ++r) {
        const float phi = kPi * static_cast<float>(r) / static_cast<float>(rings);
        for (int s = 0; s <= segments; ++s) {
            const float theta = 2 * kPi * static_cast<float>(s) / static_cast<float>(segments);
            const Vec3 unit(std::sin(phi) * std::cos(theta), std::cos(phi), std::sin(phi) * std::sin(theta));
            // The normal of a stretched sphere is the unit direction divided by the radii, where
            // the position is multiplied by them. No radius may be 0.
            ids.push_back(vertex(center + unit * radii, glm::normalize(unit / radii),
                                 {static_cast<float>(s) / static_cast<float>(segments),
                                  static_cast<float>(r) / static_cast<float>(rings)}));
        }
    }
    for (int r = 0; r < rings; ++r)
        for (int s = 0; s < segments; ++s) {
            // ids is a grid of segments + 1 columns, so with 12 segments ring 1, column 2 is entry
            // 15 and the one below is 28. The vertices were added in one run, so + 1 is the next
            // column.
            const uint32_t a = ids[static_cast<size_t>(r * (segments + 1) + s)];
            const uint32_t c = ids[static_cast<size_t>((r + 1) * (segments + 1) + s)];
            tri(a, c, c + 1);
            tri(a, c + 1, a + 1);
        }
}

int ModelKit::joint(const std::string& name, int parent, Vec3 offset) {
    joints_.push_back({name, parent, offset});
    return static_cast<int>(joints_.size() - 1);
}

// Walks up to the root adding offsets: a root at (0, 1, 0) with a child at (0, 0.5, 0.1) puts the
// child at (0, 1.5, 0.1). A negative joint gives zero, and parents must not form a loop.
Vec3 ModelKit::restPlace(int joint) const {
    Vec3 p(0);
    for (int j = joint; j >= 0; j = joints_[static_cast<size_t>(j)].parent) p += joints_[static_cast<size_t>(j)].offset;
    return p;
}

}  // namespace tools
