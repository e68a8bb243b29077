// Draws a RenderList's batches into the bound framebuffer: one instanced draw
// per batch (a sub-mesh of one mesh in one material), lit by its lights and
// fogged, see-through batches blended last; skinned batches posed per instance.
#pragma once

#include <GLES3/gl3.h>

#include "engine/render/gl/geometry_cache.hpp"
#include "engine/render/gl/render_stats.hpp"
#include "engine/render/gl/shaders.hpp"
#include "engine/render/gl/skinned_bones.hpp"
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
    // Points the skinned-instance attributes at the batch's run and says whether it is skinned.
    void bindSkinning(const RenderBatch& b, const MeshProgram& program) const;

    GeometryCache geometries_;
    GLuint instanceVbo_ = 0;
    GLuint paletteVbo_ = 0;
    SkinnedBones bones_;
};

}  // namespace engine::gl
