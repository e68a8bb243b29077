// Draws the engine's frame with OpenGL ES 3.0: the main camera's view of the
// mesh renderers (instanced per mesh and material, lit, fogged), the camera's
// screen effects as a full-screen pass, then the UI over it. The window calls
// render() after each engine frame, with a current GL context.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/gl/gl_font.hpp"

namespace engine {
class Engine;
class EventSystem;
struct Mesh;
struct Sprite;
}  // namespace engine

namespace engine::gl {

struct RenderStats {
    int drawCalls = 0;
    int64_t triangles = 0;
};

class GlRenderer {
public:
    static constexpr const char* kDefaultFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

    GlRenderer();
    ~GlRenderer();
    GlRenderer(const GlRenderer&) = delete;
    GlRenderer& operator=(const GlRenderer&) = delete;

    // Compiles the shaders and bakes the font; false with `error` when the GL
    // context cannot draw. A missing font is not fatal: text is left out and
    // `warning` says so.
    bool init(const std::filesystem::path& font, std::string& error, std::string& warning);

    // One frame into the default framebuffer of `width`×`height` pixels.
    void render(Engine& engine, EventSystem* events, int width, int height);
    // The last frame's figures.
    const RenderStats& stats() const { return stats_; }

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    RenderStats stats_;
};

}  // namespace engine::gl
