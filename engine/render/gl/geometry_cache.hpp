// The vertex data of the meshes the renderer has drawn, uploaded once each:
// one set per built-in shape, one per custom mesh (see GeometryKey). A custom
// mesh with vertices also gives texture places and, when skinned, joints and
// weights (attributes kUv, kJoints, kWeights).
#pragma once

#include <GLES3/gl3.h>

#include <map>

#include "engine/render/render_list.hpp"

namespace engine::gl {

struct Geometry {
    GLuint vao = 0, vbo = 0, ibo = 0;
    GLsizei indexCount = 0;
};

class GeometryCache {
public:
    // The mesh pass's instance matrices go to attributes 2..5 (one column each).
    static constexpr GLuint kFirstInstanceAttribute = 2;
    static constexpr GLuint kUv = 6, kJoints = 7, kWeights = 8;
    // A skinned instance's first bone, per instance (see RenderList::palettes).
    static constexpr GLuint kPalette = 9;

    GeometryCache() = default;
    ~GeometryCache();
    GeometryCache(const GeometryCache&) = delete;
    GeometryCache& operator=(const GeometryCache&) = delete;

    // Uploads it the first time it is asked for.
    const Geometry& get(const GeometryKey& key, const Mesh& mesh);

private:
    std::map<GeometryKey, Geometry> geometries_;
};

}  // namespace engine::gl
