// The six planes bounding what a camera can see, for culling boxes and points.
#pragma once

#include <array>

#include "engine/core/math.hpp"
#include "engine/render/aabb.hpp"

namespace engine {

class Frustum {
public:
    // normal · p + distance ≥ 0 on the inside; the normal has unit length.
    struct Plane {
        Vec3 normal{0, 0, 1};
        float distance = 0;
        float signedDistance(const Vec3& p) const { return glm::dot(normal, p) + distance; }
    };
    enum Side { Left, Right, Bottom, Top, Near, Far };

    // Planes in Side order; normals are normalised here.
    static Frustum fromPlanes(const std::array<Plane, 6>& planes);
    // From a world-to-clip matrix whose clip volume is -w ≤ x, y, z ≤ w. Far
    // planes come out imprecise in float for large far/near ratios; Camera
    // builds its frustum from its own parameters instead.
    static Frustum fromViewProjection(const Mat4& viewProjection);

    const std::array<Plane, 6>& planes() const { return planes_; }
    const Plane& plane(Side s) const { return planes_[s]; }

    bool contains(const Vec3& p) const;
    // Conservative: a box near a corner of the frustum may be reported as
    // touching it when it is just outside; never the other way round.
    bool intersects(const Aabb& box) const;

private:
    std::array<Plane, 6> planes_{};
};

}  // namespace engine
