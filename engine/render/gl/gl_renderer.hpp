// Draws the engine's frame with OpenGL ES 3.0: shadow maps for the
// flashlight and the moon, the main camera's view of the mesh renderers
// (instanced per mesh and material, textured, lit in linear light and
// tone-mapped, fogged), the world sprites, the camera's screen effects as a
// full-screen pass with a vignette, then the UI's draw list over it. The
// window calls render() after each engine frame, with a current GL context.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "engine/render/gl/gl_result.hpp"
#include "engine/render/gl/render_stats.hpp"
#include "engine/render/quality.hpp"
#include "engine/render/render_registry.hpp"

namespace engine {
class Engine;
struct UiDrawList;
}  // namespace engine

namespace engine::gl {

// How much the player's device is asked to draw: the 3D scene at a share of
// the window's pixels (stretched to fill it; the UI stays sharp at full size),
// whether grain, glitch and vignette are drawn at all, and the shadow maps' size.
struct RenderOptions {
    float resolutionScale = 1.0f;  // held to 0.25 .. 1
    bool postEffects = true;
    int shadowMapSize = 1024;  // texels a side; 0: no shadows
    float vignette = 0;        // 0..1: how dark the corners get
    // Grain and glitch softened, and the finished picture's brightness held to
    // a flash-safe rate of change; off, the picture is untouched.
    bool safeFlashes = false;
    // The player's brightness calibration, -1 .. 1 (see BrightnessStep); 0 leaves the picture as lit.
    float brightness = 0;

    // What the player's settings ask for within a quality level: its shadows
    // and vignette, the lower resolution of the two, and the screen effects
    // only where both allow them.
    static RenderOptions of(const DisplayOptions& display, Quality level);
};

class GlRenderer {
public:
    static constexpr const char* kDefaultFont = "fonts/DejaVuSans.ttf";

    GlRenderer();
    ~GlRenderer();
    GlRenderer(const GlRenderer&) = delete;
    GlRenderer& operator=(const GlRenderer&) = delete;

    // Builds the shaders and bakes the font; an error when the GL context
    // cannot draw. A missing font is not fatal: text is left out and the
    // warning says so.
    GlResult init(const std::string& font);
    // For a context that was lost (a phone's app back from the background).
    // Called with no context current: lets go of everything, the GL objects'
    // deletes going nowhere (they went with the old context, and their names
    // may name other objects in a new one); draws nothing until recreate().
    void abandonContext();
    // Builds again, with the font init() was given, in the context now current.
    GlResult recreate();
    // Lets go of the textures and pictures (memory is short); they are read
    // again as they are next drawn.
    void dropCaches();
    // The content folder texture names are looked up in (texturePath); before init() or after.
    void setTextureFolder(const std::string& folder);
    // The GL_RENDERER string of the context, once init() has run.
    const std::string& gpuName() const { return gpuName_; }

    // One frame into the default framebuffer of `width`×`height` pixels; `ui`
    // (optional) is drawn over the picture. Does nothing before a successful init().
    void render(Engine& engine, const UiDrawList* ui, int width, int height, const RenderOptions& options = {});
    // The last frame's figures.
    const RenderStats& stats() const { return stats_; }

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    RenderStats stats_;
    std::string textureFolder_ = "textures";
    std::string gpuName_;
    std::string font_;
};

}  // namespace engine::gl
