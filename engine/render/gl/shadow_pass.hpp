// The shadow maps: depth seen from the spot light nearest the camera (the
// player's flashlight) and from the first directional light (the moon), each
// drawn into a square depth texture the mesh shader compares against.
#pragma once

#include <GLES3/gl3.h>

#include "engine/core/math.hpp"
#include "engine/render/gl/render_stats.hpp"
#include "engine/render/gl/shaders.hpp"
#include "engine/render/render_list.hpp"

namespace engine::gl {

class MeshPass;

// What the mesh shader needs to read the maps: for each, the index of its
// light in RenderList::lights (-1: none drawn), the world-to-map matrix and
// the depth texture.
struct ShadowMaps {
    int spotLight = -1, sunLight = -1;
    Mat4 spotMatrix{1.0f}, sunMatrix{1.0f};
    GLuint spotTexture = 0, sunTexture = 0;
};

class ShadowPass {
public:
    // How far around the camera the moon's map reaches, in metres: a house's
    // rooms; beyond it, nothing is shadowed by the moon.
    static constexpr float kSunReach = 18.0f;

    ShadowPass();
    ~ShadowPass();
    ShadowPass(const ShadowPass&) = delete;
    ShadowPass& operator=(const ShadowPass&) = delete;

    // Which lights get a map, and their matrices (no GL).
    static ShadowMaps choose(const RenderList& list);

    // Draws the maps at `size` texels a side (0: none) with the opaque meshes
    // as casters; leaves the framebuffer unbound.
    ShadowMaps render(const RenderList& list, MeshPass& meshes, const ShadowProgram& program, int size,
                      RenderStats& stats);

private:
    struct Target {
        GLuint fbo = 0, texture = 0;
        int size = 0;
    };
    void prepare(Target& t, int size);
    Target spot_, sun_;
};

}  // namespace engine::gl
