/*
 * Holds the GLSL sources of the renderer's programs and builds them. Shaders::build() strings
 * together the version line, defines made from C++ constants where a source needs them, and the
 * source itself, has link() compile and join the two stages, and looks up the uniform locations
 * the passes set later. The defines keep array sizes, light types and UI modes equal on both
 * sides. Errors travel back as text with a program id of 0, and build() stops at the first one.
 * Building and the destructor's deletes need the GL context current.
 */
#include "engine/render/gl/shaders.hpp"

#include <string>

#include "engine/render/gl/skinned_bones.hpp"

namespace engine::gl {

namespace {

// GLSL ES wants #version on the very first line. The raw strings below begin with a line break,
// and some need defines ahead of them, so the version is kept apart and put in front when linking.
// Without it the text would be read as GLSL ES 1.00, which lacks `layout` and `texelFetch`.
const char* kVersion = "#version 300 es\n";

// BONE_ROW is defined ahead of it from SkinnedBones' texture width. A skinned
// instance's vertex is moved by up to four bone matrices read from uBones,
// starting at the instance's aPalette.
const char* kMeshVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in mat4 aModel;
layout(location = 6) in vec2 aUv;
layout(location = 7) in vec4 aJoints;
layout(location = 8) in vec4 aWeights;
layout(location = 9) in float aPalette;
uniform mat4 uViewProj;
uniform int uSkinned;
uniform highp sampler2D uBones;
out vec3 vWorld;
out vec3 vNormal;
out vec2 vUv;
vec4 boneRow(int texel) { return texelFetch(uBones, ivec2(texel % BONE_ROW, texel / BONE_ROW), 0); }
mat4 bone(float joint) {
    int t = (int(aPalette + 0.5) + int(joint + 0.5)) * 3;
    return transpose(mat4(boneRow(t), boneRow(t + 1), boneRow(t + 2), vec4(0.0, 0.0, 0.0, 1.0)));
}
void main() {
    mat4 model = aModel;
    if (uSkinned == 1) {
        // Most vertices follow one or two bones: the others are not fetched.
        mat4 skin = bone(aJoints.x) * aWeights.x;
        if (aWeights.y > 0.0) skin += bone(aJoints.y) * aWeights.y;
        if (aWeights.z > 0.0) skin += bone(aJoints.z) * aWeights.z;
        if (aWeights.w > 0.0) skin += bone(aJoints.w) * aWeights.w;
        model = aModel * skin;
    }
    vec4 w = model * vec4(aPos, 1.0);
    vWorld = w.xyz;
    vNormal = transpose(inverse(mat3(model))) * aNormal;
    vUv = aUv;
    gl_Position = uViewProj * w;
}
)";

// LIGHT_* and MAX_LIGHTS are defined ahead of it from the C++ side's values.
// Light is added up in linear space and tone-mapped to sRGB at the end; fog
// then mixes in the authored (sRGB) fog colour, so a scene's fog reads exactly
// as it was picked.
const char* kMeshFragment = R"(
precision highp float;
precision highp sampler2DShadow;
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUv;
uniform vec4 uColor;
uniform vec3 uEmission;
uniform vec3 uAmbient;
uniform vec3 uEye;
uniform sampler2D uMainTex;
uniform sampler2D uNormalMap;
uniform int uHasNormalMap;
uniform vec4 uUvTransform;
uniform float uWorldTiling;
uniform float uRoughness;
uniform int uLightCount;
uniform int uLightType[MAX_LIGHTS];
uniform vec3 uLightPos[MAX_LIGHTS];
uniform vec3 uLightDir[MAX_LIGHTS];
uniform vec3 uLightColor[MAX_LIGHTS];
uniform float uLightRange[MAX_LIGHTS];
uniform float uLightCosHalf[MAX_LIGHTS];
uniform float uLightCosInner[MAX_LIGHTS];
uniform int uSpotShadowLight;
uniform int uSunShadowLight;
uniform sampler2DShadow uSpotShadow;
uniform sampler2DShadow uSunShadow;
uniform mat4 uSpotShadowMatrix;
uniform mat4 uSunShadowMatrix;
uniform int uFog;
uniform vec3 uFogColor;
uniform float uFogStart;
uniform float uFogEnd;
uniform float uExposure;
uniform float uGamma;
out vec4 outColor;

vec3 toLinear(vec3 c) { return pow(max(c, vec3(0.0)), vec3(2.2)); }
vec3 toSrgb(vec3 c) { return pow(max(c, vec3(0.0)), vec3(1.0 / 2.2)); }
// A filmic curve: dark rooms keep their depth, a flashlight's hot spot rolls off instead of clipping.
vec3 toneMap(vec3 x) { return clamp((x * (2.51 * x + 0.03)) / (x * (2.43 * x + 0.59) + 0.14), 0.0, 1.0); }

float shadowAt(sampler2DShadow map, mat4 m, vec3 world, float bias) {
    vec4 p = m * vec4(world, 1.0);
    if (p.w <= 0.0) return 1.0;
    vec3 c = p.xyz / p.w * 0.5 + 0.5;
    if (c.z >= 1.0 || c.x <= 0.0 || c.y <= 0.0 || c.x >= 1.0 || c.y >= 1.0) return 1.0;
    vec2 texel = 1.0 / vec2(textureSize(map, 0));
    float s = 0.0;
    // Four filtered taps: a soft shadow edge for the price of four lookups.
    s += texture(map, vec3(c.xy + vec2(-0.5, -0.5) * texel, c.z - bias));
    s += texture(map, vec3(c.xy + vec2(0.5, -0.5) * texel, c.z - bias));
    s += texture(map, vec3(c.xy + vec2(-0.5, 0.5) * texel, c.z - bias));
    s += texture(map, vec3(c.xy + vec2(0.5, 0.5) * texel, c.z - bias));
    return s * 0.25;
}

// Tangents from the screen-space change of position and texture coordinates,
// so no mesh has to carry them.
vec3 bumped(vec3 n, vec2 uv) {
    vec3 dp1 = dFdx(vWorld), dp2 = dFdy(vWorld);
    vec2 duv1 = dFdx(uv), duv2 = dFdy(uv);
    vec3 dp2perp = cross(dp2, n), dp1perp = cross(n, dp1);
    vec3 t = dp2perp * duv1.x + dp1perp * duv2.x;
    vec3 b = dp2perp * duv1.y + dp1perp * duv2.y;
    float m = max(dot(t, t), dot(b, b));
    if (m < 1e-20) return n;
    float inv = inversesqrt(m);
    vec3 tn = texture(uNormalMap, uv).xyz * 2.0 - 1.0;
    return normalize(mat3(t * inv, b * inv, n) * tn);
}

void main() {
    vec3 n = normalize(vNormal);
    vec3 toEye = uEye - vWorld;
    // Faces are drawn from both sides; light the side the eye sees.
    if (dot(n, toEye) < 0.0) n = -n;
    vec2 uv = vUv;
    if (uWorldTiling > 0.0) {
        vec3 a = abs(n);
        vec2 w = a.x > a.y && a.x > a.z ? vWorld.zy : (a.y > a.z ? vWorld.xz : vWorld.xy);
        uv = w / uWorldTiling;
    }
    uv = uv * uUvTransform.xy + uUvTransform.zw;
    vec4 tex = texture(uMainTex, uv);
    if (uHasNormalMap == 1) n = bumped(n, uv);
    vec3 albedo = toLinear(uColor.rgb) * tex.rgb;
    vec3 v = normalize(toEye);
    float shininess = mix(96.0, 4.0, uRoughness);
    float specular = (1.0 - uRoughness) * (1.0 - uRoughness) * 0.8;

    vec3 diffuse = toLinear(uAmbient);
    vec3 highlight = vec3(0.0);
    for (int i = 0; i < MAX_LIGHTS; ++i) {
        if (i >= uLightCount) break;
        vec3 l;
        float att = 1.0;
        if (uLightType[i] == LIGHT_DIRECTIONAL) {
            l = -uLightDir[i];
        } else {
            vec3 d = uLightPos[i] - vWorld;
            float dist = length(d);
            l = d / max(dist, 1e-4);
            // Bright near the lamp, fading like a real one, and exactly gone at its range.
            float x = dist / max(uLightRange[i], 1e-4);
            float window = clamp(1.0 - x * x * x * x, 0.0, 1.0);
            att = window * window / (1.0 + 8.0 * x * x);
            if (uLightType[i] == LIGHT_SPOT) {
                float c = dot(-l, uLightDir[i]);
                // A torch's beam: a hot middle falling off to a soft rim, and a faint
                // spill just outside it, so the edge of the dark is not a cut-out.
                float beam = smoothstep(uLightCosHalf[i], uLightCosInner[i], c);
                float hot = smoothstep(uLightCosHalf[i], 1.0, c);
                float spillEdge = uLightCosHalf[i] - (1.0 - uLightCosHalf[i]) * 1.5;
                float spill = 0.03 * smoothstep(spillEdge, uLightCosHalf[i], c);
                att *= beam * (0.55 + 0.45 * hot * hot) + spill;
            }
        }
        float ndl = max(dot(n, l), 0.0);
        if (ndl <= 0.0 || att <= 0.0) continue;
        float bias = 0.0015 + 0.004 * (1.0 - ndl);
        if (i == uSpotShadowLight) att *= shadowAt(uSpotShadow, uSpotShadowMatrix, vWorld, bias);
        if (i == uSunShadowLight) att *= shadowAt(uSunShadow, uSunShadowMatrix, vWorld, bias);
        diffuse += uLightColor[i] * ndl * att;
        vec3 h = normalize(l + v);
        highlight += uLightColor[i] * pow(max(dot(n, h), 0.0), shininess) * specular * att;
    }
    // The player's brightness calibration, ahead of the tone map (BrightnessStep).
    vec3 lit = pow(max((albedo * diffuse + highlight) * uExposure, vec3(0.0)), vec3(uGamma));
    vec3 c = toSrgb(toneMap(lit));
    if (uFog == 1) {
        float d = length(toEye);
        float f = uFogEnd > uFogStart ? clamp((d - uFogStart) / (uFogEnd - uFogStart), 0.0, 1.0)
                                      : (d >= uFogEnd ? 1.0 : 0.0);
        c = mix(c, uFogColor, f);
        // What glows is seen further into the fog than what is lit.
        c += uEmission * (1.0 - 0.6 * f);
    } else {
        c += uEmission;
    }
    outColor = vec4(c, uColor.a * tex.a);
}
)";

// Depth only, from a light's point of view: the mesh vertex shader (so a
// skinned caster's shadow takes its pose) with a fragment shader that writes nothing.
const char* kShadowFragment = R"(
precision mediump float;
void main() {}
)";

// World sprites: a textured quad, tinted, unlit (a painted circle, a glow), fogged.
const char* kSpriteVertex = R"(
layout(location = 0) in vec2 aCorner;
uniform mat4 uViewProj;
uniform mat4 uModel;
uniform vec2 uSize;
out vec2 vUv;
out vec3 vWorld;
void main() {
    vec4 w = uModel * vec4(aCorner * uSize, 0.0, 1.0);
    vWorld = w.xyz;
    vUv = vec2(aCorner.x + 0.5, 0.5 - aCorner.y);
    gl_Position = uViewProj * w;
}
)";

// The fog follows the mesh shader's formula, so a sprite fades like the meshes around it: start 10
// and end 30 give half fog at distance 20. When the end is not past the start it turns into a hard
// step at the end distance, which avoids dividing by zero.
const char* kSpriteFragment = R"(
precision highp float;
in vec2 vUv;
in vec3 vWorld;
uniform sampler2D uTex;
uniform vec4 uColor;
uniform vec3 uEye;
uniform int uFog;
uniform vec3 uFogColor;
uniform float uFogStart;
uniform float uFogEnd;
out vec4 outColor;
void main() {
    vec4 t = texture(uTex, vUv);
    // The texture is sampled linear (sRGB storage); back to sRGB to tint as authored.
    vec3 c = pow(t.rgb, vec3(1.0 / 2.2)) * uColor.rgb;
    if (uFog == 1) {
        float d = length(uEye - vWorld);
        float f = uFogEnd > uFogStart ? clamp((d - uFogStart) / (uFogEnd - uFogStart), 0.0, 1.0)
                                      : (d >= uFogEnd ? 1.0 : 0.0);
        c = mix(c, uFogColor, f);
    }
    outColor = vec4(c, t.a * uColor.a);
}
)";

}  // namespace

// One triangle that covers the screen, made from gl_VertexID with no vertex buffer. Vertices 0, 1
// and 2 get p = (0,0), (2,0) and (0,2), so positions (-1,-1), (3,-1) and (-1,3); what lies past
// the screen is clipped, and vUv runs from 0 to 1 over the visible part. It has to be drawn as
// three vertices.
const char* const kFullScreenVertex = R"(
out vec2 vUv;
void main() {
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
    vUv = p;
    gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
)";

namespace {

// Jitter moves strips of rows sideways: at 0.25, strips whose random |j| reaches 0.75 jump, by at
// most 0.02 of the width. A shake of 1 moves the whole picture by up to a tenth of it, and fract()
// wraps what leaves one side round to the other. Grain comes in cells of uGrainSize pixels, which
// must be above zero, and with uLuminance at 1 it vanishes on white. The tint multiplies the
// picture, and alpha 0 leaves it alone.
const char* kPostFragment = R"(
precision highp float;
in vec2 vUv;
uniform sampler2D uScene;
uniform vec2 uSize;
uniform float uFrame;
uniform float uJitter;
uniform float uShake;
uniform float uGrain;
uniform float uGrainSize;
uniform float uLuminance;
uniform int uGrainColored;
uniform vec4 uTint;
uniform float uVignette;
out vec4 outColor;
float hash(vec2 p) { return fract(sin(dot(p, vec2(12.9898, 78.233))) * 43758.5453); }
void main() {
    vec2 uv = vUv;
    float row = floor(uv.y * uSize.y / 2.0);
    float j = hash(vec2(row, uFrame)) * 2.0 - 1.0;
    // More rows jump, and further, as the jitter grows.
    float jump = step(1.0 - uJitter, abs(j)) * j * uJitter * 0.08;
    uv.x += jump + (hash(vec2(uFrame, 1.7)) - 0.5) * uShake * 0.2;
    vec3 c = texture(uScene, vec2(fract(uv.x), uv.y)).rgb;
    if (uGrain > 0.0) {
        vec2 cell = floor(gl_FragCoord.xy / uGrainSize) + uFrame * vec2(1.37, 2.71);
        float n = hash(cell) - 0.5;
        vec3 noise = uGrainColored == 1 ? vec3(n, hash(cell + 3.1) - 0.5, hash(cell + 7.7) - 0.5) : vec3(n);
        float lum = dot(c, vec3(0.299, 0.587, 0.114));
        c += noise * uGrain * 0.6 * (1.0 - uLuminance * lum);
    }
    // Darker towards the corners: the eye goes to the middle, where the flashlight points.
    vec2 fromCentre = vUv - 0.5;
    c *= 1.0 - uVignette * smoothstep(0.2, 0.75, length(fromCentre * vec2(uSize.x / uSize.y, 1.0)));
    // A game pass's material tints the picture by its colour, as far as its alpha says.
    c = mix(c, c * uTint.rgb, uTint.a);
    outColor = vec4(c, 1.0);
}
)";

// Takes pixels with the origin at the top left and y downwards. On a screen of 800 by 600, (0,0)
// becomes (-1,1), (400,300) the centre (0,0) and (800,600) the corner (1,-1). uScreen is a
// divisor, so neither side may be 0.
const char* kUiVertex = R"(
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUv;
uniform vec2 uScreen;
out vec2 vUv;
void main() {
    vUv = aUv;
    gl_Position = vec4(aPos.x / uScreen.x * 2.0 - 1.0, 1.0 - aPos.y / uScreen.y * 2.0, 0.0, 1.0);
}
)";

// SHADE_* are defined ahead of it from UiShade.
const char* kUiFragment = R"(
precision mediump float;
in vec2 vUv;
uniform sampler2D uTex;
uniform sampler2D uHalo;
uniform int uMode;
uniform vec4 uColor;
uniform vec4 uHaloColor;
out vec4 outColor;
void main() {
    if (uMode == SHADE_PICTURE) outColor = texture(uTex, vUv) * uColor;
    else if (uMode == SHADE_OUTLINED) {
        // Both read every time: a sample taken in one arm only has no mip level to go by.
        vec2 uv = vec2(abs(vUv.x), vUv.y);
        float glyph = texture(uTex, uv).r;
        float halo = texture(uHalo, uv).r;
        outColor = vUv.x < 0.0 ? vec4(uColor.rgb, uColor.a * glyph) : vec4(uHaloColor.rgb, uHaloColor.a * halo);
    }
    else outColor = uColor;
}
)";

// The closing line break matters: defines are strung together and the shader text follows, and
// without it the next text would become part of this macro's value.
std::string define(const char* name, GLint value) {
    return std::string("#define ") + name + " " + std::to_string(value) + "\n";
}

// boneRow() splits a running texel number into column and row with this width, so it has to equal
// the width the bones are uploaded with. A bone takes three texels: at a width of 12, bone 5
// starts at texel 15, which is column 3 of row 1.
std::string meshVertexDefines() { return define("BONE_ROW", SkinnedBones::kWidth); }

// MAX_LIGHTS sizes the arrays that MeshPass fills, so both sides must use the same number. The
// point type needs no define: the shader gives whatever is not directional a falloff by distance,
// and adds the cone for spots alone.
std::string meshDefines() {
    return define("MAX_LIGHTS", kShaderMaxLights) +
           define("LIGHT_DIRECTIONAL", static_cast<GLint>(ShaderLightType::Directional)) +
           define("LIGHT_SPOT", static_cast<GLint>(ShaderLightType::Spot));
}

// Modes other than these two draw the plain colour. In the outlined mode the sign of u picks the
// texture: -0.25 reads the glyph at 0.25 in uColor, +0.25 reads the halo there in uHaloColor, so
// one draw can hold both.
std::string uiDefines() {
    return define("SHADE_PICTURE", static_cast<GLint>(UiShade::Picture)) +
           define("SHADE_OUTLINED", static_cast<GLint>(UiShade::Outlined));
}

// Returns a shader the caller must delete, or 0 with `error` filled in and nothing left behind.
GLuint compile(GLenum type, const std::string& source, const char* what, std::string& error) {
    GLuint s = glCreateShader(type);
    const char* text = source.c_str();
    glShaderSource(s, 1, &text, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        error = std::string("the ") + what + " shader does not compile: " + log;
        glDeleteShader(s);
        return 0;
    }
    return s;
}

// Returns a program the caller owns, or 0 with `error` set; the shaders are released on each way
// out.
GLuint link(const std::string& vs, const std::string& fs, const char* what, std::string& error) {
    GLuint v = compile(GL_VERTEX_SHADER, vs, what, error);
    if (!v) return 0;
    GLuint f = compile(GL_FRAGMENT_SHADER, fs, what, error);
    if (!f) {
        glDeleteShader(v);
        return 0;
    }
    GLuint p = glCreateProgram();
    glAttachShader(p, v);
    glAttachShader(p, f);
    glLinkProgram(p);
    // An attached shader is only marked for deletion here and goes with the program, so this can
    // come before the link status is read.
    glDeleteShader(v);
    glDeleteShader(f);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        glGetProgramInfoLog(p, sizeof log, nullptr, log);
        error = std::string("the ") + what + " shaders do not link: " + log;
        glDeleteProgram(p);
        return 0;
    }
    return p;
}

}  // namespace

ShaderLightType shaderLightType(Light::Type type) {
    switch (type) {
        case Light::Type::Directional: return ShaderLightType::Directional;
        case Light::Type::Point: return ShaderLightType::Point;
        case Light::Type::Spot: return ShaderLightType::Spot;
    }
    // A value outside the enum ends up as a point light, the type that needs neither direction nor
    // cone. With no default case above, a compiler can warn when a new type is not handled.
    return ShaderLightType::Point;
}

// GL ignores a delete of program 0. build() stores each id as soon as its program links, so after
// a failure the ones already made are released here.
Shaders::~Shaders() {
    glDeleteProgram(mesh_.id);
    glDeleteProgram(post_.id);
    glDeleteProgram(ui_.id);
    glDeleteProgram(shadow_.id);
    glDeleteProgram(sprite_.id);
}

// Call it once per object: the ids are stored without deleting earlier ones. After an error the
// object is to be dropped, as GlRenderer::init() does.
GlResult Shaders::build() {
    std::string error;
    const std::string version = kVersion;

    const GLuint mesh = link(version + meshVertexDefines() + kMeshVertex, version + meshDefines() + kMeshFragment, "mesh", error);
    if (!mesh) return GlResult::failed(error);
    mesh_.id = mesh;
    // A name the linked program does not use gives -1, and glUniform* ignores that location. A
    // misspelt name therefore raises no error; its uniform just keeps its starting value of zero.
    auto m = [&](const char* name) { return glGetUniformLocation(mesh, name); };
    mesh_.viewProj = m("uViewProj");
    mesh_.eye = m("uEye");
    mesh_.ambient = m("uAmbient");
    mesh_.color = m("uColor");
    mesh_.lightCount = m("uLightCount");
    mesh_.lightType = m("uLightType");
    mesh_.lightPos = m("uLightPos");
    mesh_.lightDir = m("uLightDir");
    mesh_.lightColor = m("uLightColor");
    // At half its range a light has x = 0.5, a window of 0.9375 and so 0.879 / 3 = 0.29 of its
    // strength; at the full range the window is 0.
    mesh_.lightRange = m("uLightRange");
    mesh_.lightCosHalf = m("uLightCosHalf");
    mesh_.fog = m("uFog");
    mesh_.fogColor = m("uFogColor");
    mesh_.fogStart = m("uFogStart");
    mesh_.fogEnd = m("uFogEnd");
    // Set by GlRenderer::render() ahead of the draw, not by MeshPass; the program keeps them. Both
    // at 1 leave the light unchanged.
    mesh_.exposure = m("uExposure");
    mesh_.gamma = m("uGamma");
    mesh_.emission = m("uEmission");
    mesh_.skinned = m("uSkinned");
    mesh_.bones = m("uBones");
    mesh_.mainTex = m("uMainTex");
    mesh_.normalMap = m("uNormalMap");
    mesh_.hasNormalMap = m("uHasNormalMap");
    mesh_.uvTransform = m("uUvTransform");
    // Above zero, world position replaces the mesh's coordinates, projected along the axis the
    // normal leans to most. The value is the world length of one repeat: at 4, position 6 gives
    // 1.5.
    mesh_.worldTiling = m("uWorldTiling");
    // Roughness 0 gives shininess 96 and strength 0.8, 0.5 gives 50 and 0.2, and 1 gives 4 and no
    // highlight.
    mesh_.roughness = m("uRoughness");
    mesh_.lightCosInner = m("uLightCosInner");
    mesh_.spotShadowLight = m("uSpotShadowLight");
    mesh_.sunShadowLight = m("uSunShadowLight");
    mesh_.spotShadow = m("uSpotShadow");
    mesh_.sunShadow = m("uSunShadow");
    // Takes a world position to the light's clip space. Points behind the light or outside the map
    // count as lit. The depth bias grows from 0.0015 facing the light towards 0.0055 at a grazing
    // angle.
    mesh_.spotShadowMatrix = m("uSpotShadowMatrix");
    mesh_.sunShadowMatrix = m("uSunShadowMatrix");

    // The vertex stage is the mesh program's own source, so MeshPass can use the same vertex
    // arrays and bones for both. The outputs that this fragment shader does not read are no link
    // error.
    const GLuint shadow =
        link(version + meshVertexDefines() + kMeshVertex, version + kShadowFragment, "shadow", error);
    if (!shadow) return GlResult::failed(error);
    shadow_.id = shadow;
    shadow_.viewProj = glGetUniformLocation(shadow, "uViewProj");
    shadow_.skinned = glGetUniformLocation(shadow, "uSkinned");
    shadow_.bones = glGetUniformLocation(shadow, "uBones");

    const GLuint sprite = link(version + kSpriteVertex, version + kSpriteFragment, "sprite", error);
    if (!sprite) return GlResult::failed(error);
    sprite_.id = sprite;
    auto sp = [&](const char* name) { return glGetUniformLocation(sprite, name); };
    sprite_.viewProj = sp("uViewProj");
    sprite_.model = sp("uModel");
    sprite_.size = sp("uSize");
    sprite_.tex = sp("uTex");
    sprite_.color = sp("uColor");
    sprite_.eye = sp("uEye");
    sprite_.fog = sp("uFog");
    sprite_.fogColor = sp("uFogColor");
    sprite_.fogStart = sp("uFogStart");
    sprite_.fogEnd = sp("uFogEnd");

    const GLuint post = link(version + kFullScreenVertex, version + kPostFragment, "post", error);
    if (!post) return GlResult::failed(error);
    post_.id = post;
    auto p = [&](const char* name) { return glGetUniformLocation(post, name); };
    post_.scene = p("uScene");
    post_.size = p("uSize");
    // The seed of the noise: the same value repeats the same jumps and grain, so it has to change
    // for them to move.
    post_.frame = p("uFrame");
    post_.jitter = p("uJitter");
    post_.shake = p("uShake");
    post_.grain = p("uGrain");
    post_.grainSize = p("uGrainSize");
    post_.luminance = p("uLuminance");
    post_.grainColored = p("uGrainColored");
    post_.tint = p("uTint");
    post_.vignette = p("uVignette");

    const GLuint ui = link(version + kUiVertex, version + uiDefines() + kUiFragment, "UI", error);
    if (!ui) return GlResult::failed(error);
    ui_.id = ui;
    ui_.screen = glGetUniformLocation(ui, "uScreen");
    ui_.tex = glGetUniformLocation(ui, "uTex");
    ui_.mode = glGetUniformLocation(ui, "uMode");
    ui_.color = glGetUniformLocation(ui, "uColor");
    ui_.halo = glGetUniformLocation(ui, "uHalo");
    ui_.haloColor = glGetUniformLocation(ui, "uHaloColor");
    return {};
}

// The texts must not carry a #version of their own, as it is added here, and the caller deletes
// the program returned.
GLuint linkProgram(const std::string& vertex, const std::string& fragment, const char* what, std::string& error) {
    return link(kVersion + vertex, kVersion + fragment, what, error);
}

}  // namespace engine::gl
