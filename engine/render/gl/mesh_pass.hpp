// Draws a RenderList's batches into the bound framebuffer: one instanced draw
// per batch, lit by its lights and fogged, see-through batches blended last.
#pragma once

#include <GLES3/gl3.h>

#include "engine/render/gl/geometry_cache.hpp"
#include "engine/render/gl/render_stats.hpp"
#include "engine/render/gl/shaders.hpp"
#include "engine/render/render_list.hpp"

namespace engine::gl {

class MeshPass {
public:
    MeshPass();
    ~MeshPass();
    MeshPass(const MeshPass&) = delete;
    MeshPass& operator=(const MeshPass&) = delete;

    void draw(const RenderList& list, const MeshProgram& program, RenderStats& stats);

private:
    GeometryCache geometries_;
    GLuint instanceVbo_ = 0;
};

}  // namespace engine::gl
