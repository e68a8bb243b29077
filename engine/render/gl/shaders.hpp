// The renderer's GL programs (meshes, shadow depth, world sprites, the
// full-screen post pass, the UI),
// built from their sources once, with every uniform location looked up at
// build time so a frame never asks GL for a name.
#pragma once

#include <GLES3/gl3.h>

#include <string>

#include "engine/render/gl/gl_result.hpp"
#include "engine/render/light.hpp"

namespace engine::gl {

// The mesh shader's light count per draw; the uniform arrays have this size.
inline constexpr int kShaderMaxLights = 8;

// How the mesh shader tells light kinds apart; its source is built from these values.
enum class ShaderLightType : GLint { Directional = 0, Point = 1, Spot = 2 };
ShaderLightType shaderLightType(Light::Type type);

// How the UI shader colours a triangle.
// Outlined: a label in one draw, its halo quads first and then its glyphs,
// the glyphs told apart by a negated u (uTex the font, uHalo its halos).
enum class UiShade : GLint { Flat = 0, Picture = 1, Outlined = 2 };

struct MeshProgram {
    GLuint id = 0;
    GLint viewProj = -1, eye = -1, ambient = -1, color = -1;
    GLint lightCount = -1, lightType = -1, lightPos = -1, lightDir = -1, lightColor = -1, lightRange = -1,
          lightCosHalf = -1;
    GLint fog = -1, fogColor = -1, fogStart = -1, fogEnd = -1;
    GLint exposure = -1, gamma = -1;
    GLint emission = -1, skinned = -1, bones = -1;
    // Surface.
    GLint mainTex = -1, normalMap = -1, hasNormalMap = -1, uvTransform = -1, worldTiling = -1, roughness = -1;
    // Soft spot edges and the two shadow maps.
    GLint lightCosInner = -1, spotShadowLight = -1, sunShadowLight = -1, spotShadow = -1, sunShadow = -1,
          spotShadowMatrix = -1, sunShadowMatrix = -1;
};

struct ShadowProgram {
    GLuint id = 0;
    GLint viewProj = -1, skinned = -1, bones = -1;
};

struct SpriteProgram {
    GLuint id = 0;
    GLint viewProj = -1, model = -1, size = -1, tex = -1, color = -1, eye = -1;
    GLint fog = -1, fogColor = -1, fogStart = -1, fogEnd = -1;
};

struct PostProgram {
    GLuint id = 0;
    GLint scene = -1, size = -1, frame = -1, jitter = -1, shake = -1, grain = -1, grainSize = -1, luminance = -1,
          grainColored = -1, tint = -1, vignette = -1;
};

struct UiProgram {
    GLuint id = 0;
    GLint screen = -1, tex = -1, mode = -1, color = -1, halo = -1, haloColor = -1;
};

// The vertex stage of a full-screen pass: a triangle over the screen drawn
// with three vertices and no buffer, `vUv` running 0..1 across the screen.
extern const char* const kFullScreenVertex;

// A program of a pass's own from its two sources (the GLSL version line is
// added); 0 and the reason in `error` when it fails.
GLuint linkProgram(const std::string& vertex, const std::string& fragment, const char* what, std::string& error);

// Owns the programs; needs a current GL context from build() to destruction.
class Shaders {
public:
    Shaders() = default;
    ~Shaders();
    Shaders(const Shaders&) = delete;
    Shaders& operator=(const Shaders&) = delete;

    // Compiles and links them all; the error says which shader failed and why.
    GlResult build();

    const MeshProgram& mesh() const { return mesh_; }
    const PostProgram& post() const { return post_; }
    const UiProgram& ui() const { return ui_; }
    const ShadowProgram& shadow() const { return shadow_; }
    const SpriteProgram& sprite() const { return sprite_; }

private:
    ShadowProgram shadow_;
    SpriteProgram sprite_;
    MeshProgram mesh_;
    PostProgram post_;
    UiProgram ui_;
};

}  // namespace engine::gl
