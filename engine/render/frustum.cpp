#include "engine/render/frustum.hpp"

namespace engine {

namespace {
Frustum::Plane normalised(const Vec3& n, float d) {
    const float len = glm::length(n);
    // A degenerate plane culls nothing rather than everything (or NaN).
    return len > 0 ? Frustum::Plane{n / len, d / len} : Frustum::Plane{Vec3(0, 0, 0), 1.0f};
}
}  // namespace

Frustum Frustum::fromPlanes(const std::array<Plane, 6>& planes) {
    Frustum f;
    for (int i = 0; i < 6; ++i) f.planes_[i] = normalised(planes[i].normal, planes[i].distance);
    return f;
}

Frustum Frustum::fromViewProjection(const Mat4& m) {
    // Rows of the matrix (glm stores columns): each clip bound -w ≤ c ≤ w is a
    // plane row3 ± rowN in world space.
    auto row = [&](int r) { return Vec4(m[0][r], m[1][r], m[2][r], m[3][r]); };
    const Vec4 r0 = row(0), r1 = row(1), r2 = row(2), r3 = row(3);
    const Vec4 raw[6] = {r3 + r0, r3 - r0, r3 + r1, r3 - r1, r3 + r2, r3 - r2};
    Frustum f;
    for (int i = 0; i < 6; ++i) f.planes_[i] = normalised(Vec3(raw[i]), raw[i].w);
    return f;
}

bool Frustum::contains(const Vec3& p) const {
    for (const Plane& pl : planes_)
        if (!(pl.signedDistance(p) >= 0)) return false;
    return true;
}

bool Frustum::intersects(const Aabb& box) const {
    for (const Plane& pl : planes_) {
        // The box corner furthest along the plane's normal: if even that one is
        // outside, the whole box is.
        const Vec3 far(pl.normal.x >= 0 ? box.max.x : box.min.x, pl.normal.y >= 0 ? box.max.y : box.min.y,
                       pl.normal.z >= 0 ? box.max.z : box.min.z);
        // Written so that NaN bounds count as outside.
        if (!(pl.signedDistance(far) >= 0)) return false;
    }
    return true;
}

}  // namespace engine
