#include "engine/render/gl/shaders.hpp"

#include <string>

#include "engine/render/gl/skinned_bones.hpp"

namespace engine::gl {

namespace {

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
const char* kMeshFragment = R"(
precision highp float;
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUv;
uniform vec4 uColor;
uniform vec3 uEmission;
uniform vec3 uAmbient;
uniform vec3 uEye;
uniform int uLightCount;
uniform int uLightType[MAX_LIGHTS];
uniform vec3 uLightPos[MAX_LIGHTS];
uniform vec3 uLightDir[MAX_LIGHTS];
uniform vec3 uLightColor[MAX_LIGHTS];
uniform float uLightRange[MAX_LIGHTS];
uniform float uLightCosHalf[MAX_LIGHTS];
uniform int uFog;
uniform vec3 uFogColor;
uniform float uFogStart;
uniform float uFogEnd;
out vec4 outColor;
void main() {
    vec3 n = normalize(vNormal);
    vec3 toEye = uEye - vWorld;
    // Faces are drawn from both sides; light the side the eye sees.
    if (dot(n, toEye) < 0.0) n = -n;
    vec3 light = uAmbient;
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
            float x = clamp(1.0 - dist / max(uLightRange[i], 1e-4), 0.0, 1.0);
            att = x * x;
            if (uLightType[i] == LIGHT_SPOT) {
                float c = dot(-l, uLightDir[i]);
                att *= smoothstep(uLightCosHalf[i], mix(uLightCosHalf[i], 1.0, 0.25), c);
            }
        }
        light += uLightColor[i] * max(dot(n, l), 0.0) * att;
    }
    vec3 c = uColor.rgb * light;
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
    outColor = vec4(c, uColor.a);
}
)";

const char* kPostVertex = R"(
out vec2 vUv;
void main() {
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
    vUv = p;
    gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
)";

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
    // A game pass's material tints the picture by its colour, as far as its alpha says.
    c = mix(c, c * uTint.rgb, uTint.a);
    outColor = vec4(c, 1.0);
}
)";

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
uniform int uMode;
uniform vec4 uColor;
out vec4 outColor;
void main() {
    if (uMode == SHADE_PICTURE) outColor = texture(uTex, vUv) * uColor;
    else if (uMode == SHADE_GLYPHS) outColor = vec4(uColor.rgb, uColor.a * texture(uTex, vUv).r);
    else outColor = uColor;
}
)";

std::string define(const char* name, GLint value) {
    return std::string("#define ") + name + " " + std::to_string(value) + "\n";
}

std::string meshDefines() {
    return define("MAX_LIGHTS", kShaderMaxLights) +
           define("LIGHT_DIRECTIONAL", static_cast<GLint>(ShaderLightType::Directional)) +
           define("LIGHT_SPOT", static_cast<GLint>(ShaderLightType::Spot));
}

std::string meshVertexDefines() { return define("BONE_ROW", SkinnedBones::kWidth); }

std::string uiDefines() {
    return define("SHADE_PICTURE", static_cast<GLint>(UiShade::Picture)) +
           define("SHADE_GLYPHS", static_cast<GLint>(UiShade::Glyphs));
}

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
    return ShaderLightType::Point;
}

Shaders::~Shaders() {
    glDeleteProgram(mesh_.id);
    glDeleteProgram(post_.id);
    glDeleteProgram(ui_.id);
}

GlResult Shaders::build() {
    std::string error;
    const std::string version = kVersion;

    const GLuint mesh = link(version + meshVertexDefines() + kMeshVertex, version + meshDefines() + kMeshFragment, "mesh", error);
    if (!mesh) return GlResult::failed(error);
    mesh_.id = mesh;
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
    mesh_.lightRange = m("uLightRange");
    mesh_.lightCosHalf = m("uLightCosHalf");
    mesh_.fog = m("uFog");
    mesh_.fogColor = m("uFogColor");
    mesh_.fogStart = m("uFogStart");
    mesh_.fogEnd = m("uFogEnd");
    mesh_.emission = m("uEmission");
    mesh_.skinned = m("uSkinned");
    mesh_.bones = m("uBones");

    const GLuint post = link(version + kPostVertex, version + kPostFragment, "post", error);
    if (!post) return GlResult::failed(error);
    post_.id = post;
    auto p = [&](const char* name) { return glGetUniformLocation(post, name); };
    post_.scene = p("uScene");
    post_.size = p("uSize");
    post_.frame = p("uFrame");
    post_.jitter = p("uJitter");
    post_.shake = p("uShake");
    post_.grain = p("uGrain");
    post_.grainSize = p("uGrainSize");
    post_.luminance = p("uLuminance");
    post_.grainColored = p("uGrainColored");
    post_.tint = p("uTint");

    const GLuint ui = link(version + kUiVertex, version + uiDefines() + kUiFragment, "UI", error);
    if (!ui) return GlResult::failed(error);
    ui_.id = ui;
    ui_.screen = glGetUniformLocation(ui, "uScreen");
    ui_.tex = glGetUniformLocation(ui, "uTex");
    ui_.mode = glGetUniformLocation(ui, "uMode");
    ui_.color = glGetUniformLocation(ui, "uColor");
    return {};
}

}  // namespace engine::gl
