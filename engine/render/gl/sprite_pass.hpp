// Draws a RenderList's world sprites after the opaque meshes: one quad each,
// its texture tinted by its colour, blended far to near over what is behind,
// tested against the depth of the meshes but leaving it alone.
#pragma once

#include <GLES3/gl3.h>

#include "engine/render/gl/render_stats.hpp"
#include "engine/render/gl/shaders.hpp"
#include "engine/render/gl/texture_cache.hpp"
#include "engine/render/render_list.hpp"

namespace engine::gl {

class SpritePass {
public:
    SpritePass();
    ~SpritePass();
    SpritePass(const SpritePass&) = delete;
    SpritePass& operator=(const SpritePass&) = delete;

    void draw(const RenderList& list, const SpriteProgram& program, TextureCache& textures, RenderStats& stats);

private:
    GLuint vao_ = 0, vbo_ = 0;
};

}  // namespace engine::gl
