// The last pass while safe flashes are on: the finished frame (the picture and
// the UI over it, since a black screen is UI) is drawn into a target of its
// own, its quarters' luminance measured on the GPU and read back as four
// numbers, and it is shown blended with the picture shown before as far as
// FlashLimiter allows. A flash, a black screen or a flicker then reaches the
// screen as a fade of at most a flash-safe rate.
#pragma once

#include <GLES3/gl3.h>

#include <optional>

#include "engine/render/flash_limiter.hpp"
#include "engine/render/gl/gl_result.hpp"
#include "engine/render/gl/render_stats.hpp"

namespace engine::gl {

class FlashGuard {
public:
    FlashGuard();
    ~FlashGuard();
    FlashGuard(const FlashGuard&) = delete;
    FlashGuard& operator=(const FlashGuard&) = delete;

    // Builds its programs; an error when the context cannot.
    GlResult build();

    // Binds the target the frame is finished in, (re)made at this size, and
    // returns its framebuffer for the passes that would draw to the screen.
    GLuint bindTarget(int width, int height);
    // Measures the finished frame and draws what to show into the default
    // framebuffer; `realtime` is the frame's real time in seconds.
    void present(double realtime, RenderStats& stats);

    // The share of the last frame that was shown over the one before (1: all of it).
    float lastWeight() const { return weight_; }

private:
    struct Target {
        GLuint fbo = 0, texture = 0;
    };
    static void make(Target& t, GLint internalFormat, GLenum format, GLenum type, int width, int height);
    static void release(Target& t);
    FlashLimiter::Quarters measure(RenderStats& stats);

    GLuint vao_ = 0;
    GLuint luminance_ = 0, quarters_ = 0, blend_ = 0, show_ = 0;
    GLint luminanceFrame_ = -1, quartersCells_ = -1;
    GLint blendFrame_ = -1, blendHistory_ = -1, blendWeight_ = -1, blendLinear_ = -1;
    GLint showHistory_ = -1, showLinear_ = -1;

    Target frame_;        // the finished frame, as it would have been shown
    Target history_[2];   // what was shown, and what is shown now
    int current_ = 0;     // the history_ holding what was shown last
    Target cells_;        // the frame's luminance in a small grid
    Target corners_;      // the four quarters' luminance
    // Half floats keep the shown picture in linear light without losing the
    // dark end; without them it is kept as 10-bit sRGB.
    bool linearHistory_ = false;
    int width_ = 0, height_ = 0;

    FlashLimiter limiter_;
    std::optional<double> lastTime_;
    float weight_ = 1;
};

}  // namespace engine::gl
