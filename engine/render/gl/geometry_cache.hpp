// The vertex data of the meshes the renderer has drawn, uploaded once each:
// one set per built-in shape, one per custom mesh (see GeometryKey).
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
    // Texture coordinates come after the instance columns.
    static constexpr GLuint kUvAttribute = 6;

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
