#include "engine/render/aabb.hpp"

#include <cmath>

namespace engine {

Aabb Aabb::transformed(const Mat4& m) const {
    // Centre moves with the matrix; each world half-extent is the sum of the
    // local half-extents projected through the absolute linear part.
    const Vec3 c = Vec3(m * Vec4(center(), 1.0f));
    const Vec3 e = extents();
    Vec3 we{0, 0, 0};
    for (int col = 0; col < 3; ++col)
        for (int row = 0; row < 3; ++row) we[row] += std::abs(m[col][row]) * e[col];
    return {c - we, c + we};
}

}  // namespace engine
