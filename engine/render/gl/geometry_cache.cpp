#include "engine/render/gl/geometry_cache.hpp"

#include "engine/render/gl/gl_shapes.hpp"

namespace engine::gl {

GeometryCache::~GeometryCache() {
    for (auto& [key, g] : geometries_) {
        glDeleteVertexArrays(1, &g.vao);
        glDeleteBuffers(1, &g.vbo);
        glDeleteBuffers(1, &g.ibo);
    }
}

const Geometry& GeometryCache::get(const GeometryKey& key, const Mesh& mesh) {
    if (auto it = geometries_.find(key); it != geometries_.end()) return it->second;
    const ShapeGeometry shape = buildShape(mesh);
    Geometry g;
    glGenVertexArrays(1, &g.vao);
    glBindVertexArray(g.vao);
    glGenBuffers(1, &g.vbo);
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(shape.vertices.size() * sizeof(float)),
                 shape.vertices.data(), GL_STATIC_DRAW);
    constexpr GLsizei kStride = ShapeGeometry::kFloatsPerVertex * sizeof(float);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, kStride, nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, kStride, reinterpret_cast<const void*>(3 * sizeof(float)));
    glEnableVertexAttribArray(kUvAttribute);
    glVertexAttribPointer(kUvAttribute, 2, GL_FLOAT, GL_FALSE, kStride, reinterpret_cast<const void*>(6 * sizeof(float)));
    glGenBuffers(1, &g.ibo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(shape.indices.size() * sizeof(uint32_t)),
                 shape.indices.data(), GL_STATIC_DRAW);
    for (GLuint col = 0; col < 4; ++col) {
        glEnableVertexAttribArray(kFirstInstanceAttribute + col);
        glVertexAttribDivisor(kFirstInstanceAttribute + col, 1);
    }
    glBindVertexArray(0);
    g.indexCount = static_cast<GLsizei>(shape.indices.size());
    return geometries_.emplace(key, g).first->second;
}

}  // namespace engine::gl
