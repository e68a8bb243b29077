/*
 * Collects a camera's screen effects into plain numbers, owns the off-screen target the scene is
 * drawn into, and brings that target to the screen. bindTarget() comes first, then either draw()
 * with the effects or blitToScreen() without them. bindTarget() leaves its own framebuffer and
 * viewport set, so before draw() the caller must bind the destination and set its viewport;
 * otherwise the pass would sample the texture it is writing to.
 */
#include "engine/render/gl/post_pass.hpp"

#include <algorithm>
#include <cmath>

#include "engine/render/analog_glitch.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/film_grain.hpp"
#include "engine/render/full_screen_pass.hpp"

namespace engine::gl {

namespace {

// Grain sizes are authored for a 720-pixel-high picture.
constexpr float kGrainReferenceHeight = 720.0f;
// The noise changes each 60th of a second and repeats after this many steps,
// so the shader's hash keeps its precision.
constexpr double kNoiseSteps = 997.0;

// Grain above this speckles the picture hard enough to read as flicker.
constexpr float kSafeGrain = 0.35f;
// The glitch's rows and shake still show a failing signal at a third.
constexpr float kSafeGlitchShare = 1.0f / 3.0f;

// A non-finite value gives the low end, even for positive infinity: an infinite grain size becomes
// 0.3.
float clampField(float v, float lo, float hi) { return std::isfinite(v) ? std::clamp(v, lo, hi) : lo; }

}  // namespace

// Several glitches combine by taking the strongest jitter and the strongest shake, while for grain
// and tint the last effect in the list wins. A null camera gives the defaults, and the vignette is
// never set here.
PostEffects PostEffects::of(const Camera* camera) {
    PostEffects e;
    if (!camera) return e;
    for (ScreenEffect* s : camera->screenEffects()) {
        if (auto* g = dynamic_cast<AnalogGlitch*>(s)) {
            e.jitter = std::max(e.jitter, clampField(g->scanLineJitter, 0, 1));
            e.shake = std::max(e.shake, clampField(g->horizontalShake, 0, 1));
        } else if (auto* f = dynamic_cast<FilmGrain*>(s)) {
            e.grain = clampField(f->intensity, 0, 1);
            e.grainSize = clampField(f->size, 0.3f, 3);
            e.luminance = clampField(f->luminanceContribution, 0, 1);
            e.grainColored = f->colored;
        } else if (auto* p = dynamic_cast<FullScreenPass*>(s); p && p->material) {
            e.tint = p->material->color;
            e.tint.a = clampField(e.tint.a, 0, 1);
        }
    }
    return e;
}

// Grain of 0.8 drops to 0.35 while 0.2 stays; jitter of 0.9 becomes 0.3. Call it once per set of
// effects, as a second call would cut the glitch to a ninth.
void PostEffects::soften() {
    grain = std::min(grain, kSafeGrain);
    jitter *= kSafeGlitchShare;
    shake *= kSafeGlitchShare;
}

// GL ES needs a vertex array bound to draw, even though this one has no buffers attached.
PostPass::PostPass() { glGenVertexArrays(1, &vao_); }

PostPass::~PostPass() {
    // GL ignores the name 0, so this also works when bindTarget() never ran.
    glDeleteTextures(1, &sceneTexture_);
    glDeleteRenderbuffers(1, &depthBuffer_);
    glDeleteFramebuffers(1, &fbo_);
    glDeleteVertexArrays(1, &vao_);
}

void PostPass::bindTarget(int width, int height) {
    // Storage is remade only when the size changes; the GL names are created once and kept.
    if (!fbo_ || width != width_ || height != height_) {
        if (!fbo_) {
            glGenFramebuffers(1, &fbo_);
            glGenTextures(1, &sceneTexture_);
            glGenRenderbuffers(1, &depthBuffer_);
        }
        glBindTexture(GL_TEXTURE_2D, sceneTexture_);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        // GL's default minifying filter expects mipmaps; with level 0 alone the texture would
        // count as incomplete and read as black.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glBindRenderbuffer(GL_RENDERBUFFER, depthBuffer_);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, sceneTexture_, 0);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depthBuffer_);
        width_ = width;
        height_ = height;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glViewport(0, 0, width, height);
}

void PostPass::draw(const PostEffects& e, double realtime, int width, int height, const PostProgram& program,
                    RenderStats& stats) {
    glUseProgram(program.id);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, sceneTexture_);
    // A scene drawn at fewer pixels is smoothed as it is stretched; at full size
    // each pixel reads its own texel.
    const GLint filter = width != width_ || height != height_ ? GL_LINEAR : GL_NEAREST;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glUniform1i(program.scene, 0);
    glUniform2f(program.size, static_cast<float>(width), static_cast<float>(height));
    // The wrap is done in double before narrowing to float, so long sessions lose no steps: at 20
    // seconds, step 1200 becomes 203.
    glUniform1f(program.frame, static_cast<float>(std::fmod(std::floor(realtime * 60.0), kNoiseSteps)));
    glUniform1f(program.jitter, e.jitter);
    glUniform1f(program.shake, e.shake);
    glUniform1f(program.grain, e.grain);
    // Grain covers the same share of the picture at any height: size 1 becomes 1.5 pixels at 1080.
    glUniform1f(program.grainSize, e.grainSize * static_cast<float>(height) / kGrainReferenceHeight);
    glUniform1f(program.luminance, e.luminance);
    glUniform1i(program.grainColored, e.grainColored ? 1 : 0);
    glUniform4f(program.tint, e.tint.r, e.tint.g, e.tint.b, e.tint.a);
    glUniform1f(program.vignette, e.vignette);
    glBindVertexArray(vao_);
    // One triangle with no vertex data; the vertex shader has to place its three corners from the
    // vertex number.
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glBindVertexArray(0);
    ++stats.drawCalls;
    stats.triangles += 1;
}

// The blit ignores the viewport and copies colour only. Afterwards `screen` is bound for reading
// and drawing, ready for whatever is drawn over the scene.
void PostPass::blitToScreen(int width, int height, GLuint screen) {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo_);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, screen);
    glBlitFramebuffer(0, 0, width_, height_, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_LINEAR);
    glBindFramebuffer(GL_FRAMEBUFFER, screen);
}

}  // namespace engine::gl
