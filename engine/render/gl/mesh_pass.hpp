// Draws a RenderList's batches into the bound framebuffer: one instanced draw
// per batch, textured, lit by its lights with their shadow maps and fogged,
// see-through batches blended last; and the same batches as depth only, for
// the shadow maps.
#pragma once

#include <GLES3/gl3.h>

#include "engine/render/gl/geometry_cache.hpp"
#include "engine/render/gl/render_stats.hpp"
#include "engine/render/gl/shaders.hpp"
#include "engine/render/gl/shadow_pass.hpp"
#include "engine/render/gl/texture_cache.hpp"
#include "engine/render/render_list.hpp"

namespace engine::gl {

class MeshPass {
public:
    MeshPass();
    ~MeshPass();
    MeshPass(const MeshPass&) = delete;
    MeshPass& operator=(const MeshPass&) = delete;

    // All instances' matrices in one upload; call once a frame before the draws.
    void uploadInstances(const RenderList& list);
    void draw(const RenderList& list, const MeshProgram& program, TextureCache& textures, const ShadowMaps& shadows,
              RenderStats& stats);
    // The opaque batches' depth through `viewProj` (a light's view), nothing else.
    void drawDepth(const RenderList& list, const Mat4& viewProj, const ShadowProgram& program, RenderStats& stats);

private:
    void bindInstances(const RenderBatch& b);
    void setSurface(const Material& m, const MeshProgram& program, TextureCache& textures);

    GeometryCache geometries_;
    GLuint instanceVbo_ = 0;
};

}  // namespace engine::gl
