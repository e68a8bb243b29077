// Draws a RenderList's batches into the bound framebuffer: one instanced draw
// per batch (a sub-mesh of one mesh in one material), textured, lit by its
// lights with their shadow maps and fogged, see-through batches blended last,
// skinned batches posed per instance; and the same batches as depth only, for
// the shadow maps.
#pragma once

#include <GLES3/gl3.h>

#include "engine/render/gl/geometry_cache.hpp"
#include "engine/render/gl/render_stats.hpp"
#include "engine/render/gl/shaders.hpp"
#include "engine/render/gl/shadow_pass.hpp"
#include "engine/render/gl/skinned_bones.hpp"
#include "engine/render/gl/texture_cache.hpp"
#include "engine/render/render_list.hpp"

namespace engine::gl {

class MeshPass {
public:
    MeshPass();
    ~MeshPass();
    MeshPass(const MeshPass&) = delete;
    MeshPass& operator=(const MeshPass&) = delete;

    // All instances' matrices, skinned instances' palettes and the bones in one
    // upload; call once a frame before the draws.
    void uploadInstances(const RenderList& list);
    void draw(const RenderList& list, const MeshProgram& program, TextureCache& textures, const ShadowMaps& shadows,
              RenderStats& stats);
    // The opaque batches' depth through `viewProj` (a light's view), nothing else.
    void drawDepth(const RenderList& list, const Mat4& viewProj, const ShadowProgram& program, RenderStats& stats);

private:
    void bindInstances(const RenderBatch& b);
    // Points the skinned-instance attributes at the batch's run and says whether it is skinned.
    void bindSkinning(const RenderBatch& b, GLint skinnedUniform) const;
    void setSurface(const Material& m, const MeshProgram& program, TextureCache& textures);
    // The batch's sub-mesh, one instanced draw.
    void drawBatch(const RenderBatch& b, RenderStats& stats);
    // `count` indices from `first`, for the instances bound.
    void drawIndices(size_t first, GLsizei count, GLsizei instances, RenderStats& stats);

    GeometryCache geometries_;
    GLuint instanceVbo_ = 0;
    GLuint paletteVbo_ = 0;
    SkinnedBones bones_;
};

}  // namespace engine::gl
