// An axis-aligned box in some space (a mesh's own, or the world), used for
// culling: renderers carry one and cameras test it against their frustum.
#pragma once

#include "engine/core/math.hpp"

namespace engine {

struct Aabb {
    Vec3 min{0, 0, 0};
    Vec3 max{0, 0, 0};

    static Aabb fromCenterSize(const Vec3& center, const Vec3& size) {
        return {center - size * 0.5f, center + size * 0.5f};
    }

    Vec3 center() const { return (min + max) * 0.5f; }
    Vec3 size() const { return max - min; }
    Vec3 extents() const { return (max - min) * 0.5f; }
    bool contains(const Vec3& p) const {
        return p.x >= min.x && p.y >= min.y && p.z >= min.z && p.x <= max.x && p.y <= max.y && p.z <= max.z;
    }

    // The smallest box around this one after `m` (rotation, scale and
    // translation; negative scale allowed).
    Aabb transformed(const Mat4& m) const;
};

}  // namespace engine
