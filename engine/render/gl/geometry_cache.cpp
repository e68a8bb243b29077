/*
 * Turns a mesh into GL buffers the first time its key is asked for and hands back the stored entry
 * afterwards. A custom mesh with vertices is interleaved here with its skin data; anything else
 * gets its vertices and indices from buildShape. Both ways record the layout in a vertex array and
 * enable the per-instance attributes, whose pointers are left for the drawing code to set.
 * Uploading and destruction need the GL context current.
 */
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

namespace {

// Position, normal, texture place, four joints, four weights.
constexpr size_t kMeshFloats = 16;

// Returns with the new vertex array still bound, because get() goes on to set the instance
// attributes on it.
Geometry uploadMesh(const Mesh& mesh) {
    std::vector<float> v;
    v.reserve(mesh.vertices.size() * kMeshFloats);
    const bool skinned = mesh.skinned();
    for (size_t i = 0; i < mesh.vertices.size(); ++i) {
        const MeshVertex& m = mesh.vertices[i];
        v.insert(v.end(), {m.position.x, m.position.y, m.position.z, m.normal.x, m.normal.y, m.normal.z, m.uv.x, m.uv.y});
        // An unskinned mesh gets a default VertexSkin, so the 16-float layout and its 64-byte
        // stride hold for both kinds. A skinned mesh needs a skin entry for each vertex.
        const VertexSkin s = skinned ? mesh.skin[i] : VertexSkin{};
        v.insert(v.end(), {float(s.joints[0]), float(s.joints[1]), float(s.joints[2]), float(s.joints[3]), s.weights.x,
                           s.weights.y, s.weights.z, s.weights.w});
    }
    Geometry g;
    glGenVertexArrays(1, &g.vao);
    glBindVertexArray(g.vao);
    glGenBuffers(1, &g.vbo);
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(v.size() * sizeof(float)), v.data(), GL_STATIC_DRAW);
    const GLsizei stride = kMeshFloats * sizeof(float);
    // The pointer call captures whatever is bound to GL_ARRAY_BUFFER, so the vbo must be bound
    // first. Offsets count floats: joints start at float 8, byte 32.
    auto attribute = [&](GLuint index, GLint size, size_t firstFloat) {
        glEnableVertexAttribArray(index);
        glVertexAttribPointer(index, size, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<const void*>(firstFloat * sizeof(float)));
    };
    attribute(0, 3, 0);
    attribute(1, 3, 3);
    attribute(GeometryCache::kUv, 2, 6);
    attribute(GeometryCache::kJoints, 4, 8);
    attribute(GeometryCache::kWeights, 4, 12);
    glGenBuffers(1, &g.ibo);
    // The index buffer binding is part of the vertex array's state, so it is made while that array
    // is bound.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.indices.size() * sizeof(uint32_t)),
                 mesh.indices.data(), GL_STATIC_DRAW);
    g.indexCount = static_cast<GLsizei>(mesh.indices.size());
    return g;
}

}  // namespace

const Geometry& GeometryCache::get(const GeometryKey& key, const Mesh& mesh) {
    // A hit never looks at `mesh`, so changed vertices need a new key. Map nodes stay in place, so
    // a returned reference survives later insertions.
    if (auto it = geometries_.find(key); it != geometries_.end()) return it->second;
    if (mesh.kind == Mesh::Kind::Custom && mesh.hasVertices()) {
        Geometry g = uploadMesh(mesh);
        for (GLuint col = 0; col < 4; ++col) {
            glEnableVertexAttribArray(kFirstInstanceAttribute + col);
            glVertexAttribDivisor(kFirstInstanceAttribute + col, 1);
        }
        glEnableVertexAttribArray(kPalette);
        glVertexAttribDivisor(kPalette, 1);
        glBindVertexArray(0);
        return geometries_.emplace(key, g).first->second;
    }
    const ShapeGeometry shape = buildShape(mesh);
    Geometry g;
    glGenVertexArrays(1, &g.vao);
    glBindVertexArray(g.vao);
    glGenBuffers(1, &g.vbo);
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(shape.vertices.size() * sizeof(float)),
                 shape.vertices.data(), GL_STATIC_DRAW);
    constexpr GLsizei kStride = ShapeGeometry::kFloatsPerVertex * sizeof(float);
    // Joints and weights stay disabled for shapes; a shader reading them gets the constant
    // attribute value.
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, kStride, nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, kStride, reinterpret_cast<const void*>(3 * sizeof(float)));
    glEnableVertexAttribArray(kUv);
    glVertexAttribPointer(kUv, 2, GL_FLOAT, GL_FALSE, kStride, reinterpret_cast<const void*>(6 * sizeof(float)));
    glGenBuffers(1, &g.ibo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(shape.indices.size() * sizeof(uint32_t)),
                 shape.indices.data(), GL_STATIC_DRAW);
    for (GLuint col = 0; col < 4; ++col) {
        glEnableVertexAttribArray(kFirstInstanceAttribute + col);
        glVertexAttribDivisor(kFirstInstanceAttribute + col, 1);
    }
    glEnableVertexAttribArray(kPalette);
    glVertexAttribDivisor(kPalette, 1);
    // Unbound so that a later index buffer binding cannot replace the one stored in this array.
    glBindVertexArray(0);
    g.indexCount = static_cast<GLsizei>(shape.indices.size());
    return geometries_.emplace(key, g).first->second;
}

}  // namespace engine::gl
