// The built-in shapes as triangle lists (position, normal and texture
// coordinates per vertex),
// built in code to match Mesh's sizes, ready to upload to a vertex buffer.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/render/mesh.hpp"

namespace engine::gl {

struct ShapeGeometry {
    static constexpr int kFloatsPerVertex = 8;
    std::vector<float> vertices;  // x y z nx ny nz u v
    std::vector<uint32_t> indices;
};

// Custom meshes have no geometry yet: they are drawn as their bounding box.
ShapeGeometry buildShape(const Mesh& mesh);

}  // namespace engine::gl
