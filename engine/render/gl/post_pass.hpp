// The camera's picture goes through one full-screen pass on its way to the
// screen: the scene is drawn into an off-screen target, then copied over with
// the camera's screen effects (analog glitch, film grain, a game pass's tint).
#pragma once

#include <GLES3/gl3.h>

#include "engine/core/math.hpp"
#include "engine/render/gl/render_stats.hpp"
#include "engine/render/gl/shaders.hpp"

namespace engine {
class Camera;
}

namespace engine::gl {

// The screen effects of a camera as the post shader takes them, clamped to their ranges.
struct PostEffects {
    float jitter = 0, shake = 0;
    float grain = 0, grainSize = 1, luminance = 0;
    bool grainColored = false;
    Vec4 tint{0, 0, 0, 0};  // alpha 0: no tint
    float vignette = 0;     // 0..1, from the render options rather than the camera

    static PostEffects of(const Camera* camera);
    // With safe flashes: the grain held low and the glitch at a third, so a
    // surge of either stays a texture rather than a flicker; the tint, which
    // carries the game's meaning, is left alone.
    void soften();
};

class PostPass {
public:
    PostPass();
    ~PostPass();
    PostPass(const PostPass&) = delete;
    PostPass& operator=(const PostPass&) = delete;

    // Binds the off-screen target, (re)made at this size, for the scene to be drawn into.
    void bindTarget(int width, int height);
    // Draws the target, stretched to `width`×`height`, into the bound framebuffer with the effects.
    void draw(const PostEffects& effects, double realtime, int width, int height, const PostProgram& program,
              RenderStats& stats);

    // Copies the target, stretched, into `screen` (the default framebuffer, or
    // where the frame is finished before it is shown): the scene without any effects.
    void blitToScreen(int width, int height, GLuint screen = 0);

private:
    GLuint vao_ = 0;
    GLuint fbo_ = 0, sceneTexture_ = 0, depthBuffer_ = 0;
    int width_ = 0, height_ = 0;
};

}  // namespace engine::gl
