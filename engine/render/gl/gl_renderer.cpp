#include "engine/render/gl/gl_renderer.hpp"

#include <GLES3/gl3.h>
#include <stb_image.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/core/debug.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/transform.hpp"
#include "engine/render/analog_glitch.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/film_grain.hpp"
#include "engine/render/full_screen_pass.hpp"
#include "engine/render/gl/gl_shapes.hpp"
#include "engine/render/light.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "engine/render/render_settings.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/event_system.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/text.hpp"

namespace engine::gl {

namespace {

constexpr int kMaxLights = 8;
constexpr float kPi = 3.14159265358979f;

const char* kMeshVertex = R"(#version 300 es
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in mat4 aModel;
uniform mat4 uViewProj;
out vec3 vWorld;
out vec3 vNormal;
void main() {
    vec4 w = aModel * vec4(aPos, 1.0);
    vWorld = w.xyz;
    vNormal = transpose(inverse(mat3(aModel))) * aNormal;
    gl_Position = uViewProj * w;
}
)";

const char* kMeshFragment = R"(#version 300 es
precision highp float;
in vec3 vWorld;
in vec3 vNormal;
uniform vec4 uColor;
uniform vec3 uAmbient;
uniform vec3 uEye;
uniform int uLightCount;
uniform int uLightType[8];
uniform vec3 uLightPos[8];
uniform vec3 uLightDir[8];
uniform vec3 uLightColor[8];
uniform float uLightRange[8];
uniform float uLightCosHalf[8];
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
    for (int i = 0; i < 8; ++i) {
        if (i >= uLightCount) break;
        vec3 l;
        float att = 1.0;
        if (uLightType[i] == 0) {
            l = -uLightDir[i];
        } else {
            vec3 d = uLightPos[i] - vWorld;
            float dist = length(d);
            l = d / max(dist, 1e-4);
            float x = clamp(1.0 - dist / max(uLightRange[i], 1e-4), 0.0, 1.0);
            att = x * x;
            if (uLightType[i] == 2) {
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
    }
    outColor = vec4(c, uColor.a);
}
)";

const char* kPostVertex = R"(#version 300 es
out vec2 vUv;
void main() {
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
    vUv = p;
    gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
)";

const char* kPostFragment = R"(#version 300 es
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

const char* kUiVertex = R"(#version 300 es
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUv;
uniform vec2 uScreen;
out vec2 vUv;
void main() {
    vUv = aUv;
    gl_Position = vec4(aPos.x / uScreen.x * 2.0 - 1.0, 1.0 - aPos.y / uScreen.y * 2.0, 0.0, 1.0);
}
)";

const char* kUiFragment = R"(#version 300 es
precision mediump float;
in vec2 vUv;
uniform sampler2D uTex;
uniform int uMode;
uniform vec4 uColor;
out vec4 outColor;
void main() {
    if (uMode == 1) outColor = texture(uTex, vUv) * uColor;
    else if (uMode == 2) outColor = vec4(uColor.rgb, uColor.a * texture(uTex, vUv).r);
    else outColor = uColor;
}
)";

GLuint compile(GLenum type, const char* source, std::string& error) {
    GLuint s = glCreateShader(type);
    glShaderSource(s, 1, &source, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        error = std::string("shader does not compile: ") + log;
        glDeleteShader(s);
        return 0;
    }
    return s;
}

GLuint link(const char* vs, const char* fs, std::string& error) {
    GLuint v = compile(GL_VERTEX_SHADER, vs, error);
    if (!v) return 0;
    GLuint f = compile(GL_FRAGMENT_SHADER, fs, error);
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
        error = std::string("shaders do not link: ") + log;
        glDeleteProgram(p);
        return 0;
    }
    return p;
}

float clampField(float v, float lo, float hi) { return std::isfinite(v) ? std::clamp(v, lo, hi) : lo; }

struct Geometry {
    GLuint vao = 0, vbo = 0, ibo = 0;
    GLsizei indexCount = 0;
};

struct UiVertex {
    float x, y, u, v;
};

}  // namespace

struct GlRenderer::Impl {
    GLuint meshProgram = 0, postProgram = 0, uiProgram = 0;
    GLuint instanceVbo = 0, uiVao = 0, uiVbo = 0, postVao = 0;
    GLuint fbo = 0, sceneTexture = 0, depthBuffer = 0;
    int fboWidth = 0, fboHeight = 0;
    GLuint fontTexture = 0;
    FontAtlas font;
    std::map<const void*, Geometry> geometries;  // built-in shapes by kind, custom meshes by mesh
    std::map<std::string, GLuint> textures;      // sprites by file; 0: could not be read
    std::vector<float> instanceData;

    ~Impl() {
        for (auto& [key, g] : geometries) {
            glDeleteVertexArrays(1, &g.vao);
            glDeleteBuffers(1, &g.vbo);
            glDeleteBuffers(1, &g.ibo);
        }
        for (auto& [file, t] : textures)
            if (t) glDeleteTextures(1, &t);
        glDeleteTextures(1, &fontTexture);
        glDeleteTextures(1, &sceneTexture);
        glDeleteRenderbuffers(1, &depthBuffer);
        glDeleteFramebuffers(1, &fbo);
        glDeleteBuffers(1, &instanceVbo);
        glDeleteBuffers(1, &uiVbo);
        glDeleteVertexArrays(1, &uiVao);
        glDeleteVertexArrays(1, &postVao);
        glDeleteProgram(meshProgram);
        glDeleteProgram(postProgram);
        glDeleteProgram(uiProgram);
    }

    GLint u(GLuint program, const char* name) const { return glGetUniformLocation(program, name); }

    const Geometry& geometry(const Mesh& mesh) {
        static const int kinds[5] = {0, 1, 2, 3, 4};
        const void* key = mesh.kind == Mesh::Kind::Custom ? static_cast<const void*>(&mesh)
                                                          : &kinds[static_cast<int>(mesh.kind)];
        auto it = geometries.find(key);
        if (it != geometries.end()) return it->second;
        const ShapeGeometry shape = buildShape(mesh);
        Geometry g;
        glGenVertexArrays(1, &g.vao);
        glBindVertexArray(g.vao);
        glGenBuffers(1, &g.vbo);
        glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(shape.vertices.size() * sizeof(float)),
                     shape.vertices.data(), GL_STATIC_DRAW);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float), nullptr);
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float),
                              reinterpret_cast<const void*>(3 * sizeof(float)));
        glGenBuffers(1, &g.ibo);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(shape.indices.size() * sizeof(uint32_t)),
                     shape.indices.data(), GL_STATIC_DRAW);
        for (GLuint col = 0; col < 4; ++col) {
            glEnableVertexAttribArray(2 + col);
            glVertexAttribDivisor(2 + col, 1);
        }
        glBindVertexArray(0);
        g.indexCount = static_cast<GLsizei>(shape.indices.size());
        return geometries.emplace(key, g).first->second;
    }

    GLuint texture(const Sprite& sprite) {
        auto it = textures.find(sprite.file);
        if (it != textures.end()) return it->second;
        int w = 0, h = 0, channels = 0;
        unsigned char* pixels = stbi_load(sprite.file.c_str(), &w, &h, &channels, 4);
        GLuint t = 0;
        if (!pixels) {
            Debug::log("renderer: cannot decode the sprite " + sprite.file + "; drawn as a plain rectangle");
        } else {
            glGenTextures(1, &t);
            glBindTexture(GL_TEXTURE_2D, t);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
            stbi_image_free(pixels);
        }
        textures[sprite.file] = t;
        return t;
    }

    void ensureTarget(int width, int height) {
        if (fbo && width == fboWidth && height == fboHeight) return;
        if (!fbo) {
            glGenFramebuffers(1, &fbo);
            glGenTextures(1, &sceneTexture);
            glGenRenderbuffers(1, &depthBuffer);
        }
        glBindTexture(GL_TEXTURE_2D, sceneTexture);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glBindRenderbuffer(GL_RENDERBUFFER, depthBuffer);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, sceneTexture, 0);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depthBuffer);
        fboWidth = width;
        fboHeight = height;
    }

    void drawScene(Engine& engine, RenderStats& stats);
    void drawPost(Camera* camera, double realtime, int width, int height, RenderStats& stats);
    void drawUi(EventSystem& events, int width, int height, RenderStats& stats);
    void drawUiTriangles(const std::vector<UiVertex>& vertices, int mode, GLuint tex, Vec4 color, RenderStats& stats);
};

GlRenderer::GlRenderer() : impl_(std::make_unique<Impl>()) {}
GlRenderer::~GlRenderer() = default;

bool GlRenderer::init(const std::filesystem::path& font, std::string& error, std::string& warning) {
    Impl& m = *impl_;
    m.meshProgram = link(kMeshVertex, kMeshFragment, error);
    if (!m.meshProgram) return false;
    m.postProgram = link(kPostVertex, kPostFragment, error);
    if (!m.postProgram) return false;
    m.uiProgram = link(kUiVertex, kUiFragment, error);
    if (!m.uiProgram) return false;

    glGenBuffers(1, &m.instanceVbo);
    glGenVertexArrays(1, &m.postVao);
    glGenVertexArrays(1, &m.uiVao);
    glBindVertexArray(m.uiVao);
    glGenBuffers(1, &m.uiVbo);
    glBindBuffer(GL_ARRAY_BUFFER, m.uiVbo);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(UiVertex), nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(UiVertex), reinterpret_cast<const void*>(2 * sizeof(float)));
    glBindVertexArray(0);

    std::string fontError;
    if (!m.font.load(font, fontError)) {
        warning = fontError + "; text is not drawn";
    } else {
        glGenTextures(1, &m.fontTexture);
        glBindTexture(GL_TEXTURE_2D, m.fontTexture);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, FontAtlas::kAtlasSize, FontAtlas::kAtlasSize, 0, GL_RED,
                     GL_UNSIGNED_BYTE, m.font.bitmap().data());
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }
    if (glGetError() != GL_NO_ERROR) return error = "the GL context refuses the renderer's set-up", false;
    return true;
}

void GlRenderer::render(Engine& engine, EventSystem* events, int width, int height) {
    stats_ = {};
    if (width <= 0 || height <= 0) return;
    Impl& m = *impl_;
    m.ensureTarget(width, height);
    glBindFramebuffer(GL_FRAMEBUFFER, m.fbo);
    glViewport(0, 0, width, height);
    Camera* camera = Camera::main();
    const Vec4 bg = camera ? camera->backgroundColor : Vec4(0, 0, 0, 1);
    glClearColor(bg.r, bg.g, bg.b, 1);
    glClearDepthf(1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (camera) m.drawScene(engine, stats_);

    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, width, height);
    m.drawPost(camera, engine.timeState().realtime, width, height, stats_);
    if (events) m.drawUi(*events, width, height, stats_);
}

void GlRenderer::Impl::drawScene(Engine& engine, RenderStats& stats) {
    Camera& camera = *Camera::main();
    static const Material kDefaultMaterial;

    struct Group {
        const Mesh* mesh;
        const Material* material;
        std::vector<const Transform*> transforms;
    };
    std::map<std::pair<const void*, const Material*>, Group> groups;
    for (MeshRenderer* r : engine.scene().findObjectsOfType<MeshRenderer>()) {
        // The visibility system has already culled against the cameras' frustums.
        if (!r->enabled() || !r->mesh || !r->isVisible() || r->gameObject().isDestroying()) continue;
        const Material* mat = r->materials.empty() || !r->materials.front() ? &kDefaultMaterial : r->materials.front().get();
        const Mesh* mesh = r->mesh.get();
        const void* shapeKey = mesh->kind == Mesh::Kind::Custom ? static_cast<const void*>(mesh)
                                                                : reinterpret_cast<const void*>(static_cast<intptr_t>(mesh->kind) + 1);
        auto& g = groups[{shapeKey, mat}];
        g.mesh = mesh;
        g.material = mat;
        g.transforms.push_back(&r->gameObject().transform());
    }
    if (groups.empty()) return;

    // All instances' matrices in one upload; each group points its attributes at its own run.
    std::vector<const Group*> order;
    for (auto& [key, g] : groups) order.push_back(&g);
    std::stable_partition(order.begin(), order.end(), [](const Group* g) { return g->material->color.a >= 0.999f; });
    instanceData.clear();
    std::vector<size_t> offsets;
    for (const Group* g : order) {
        offsets.push_back(instanceData.size() * sizeof(float));
        for (const Transform* t : g->transforms) {
            const Mat4 model = t->localToWorldMatrix();
            const float* p = &model[0][0];
            instanceData.insert(instanceData.end(), p, p + 16);
        }
    }
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instanceData.size() * sizeof(float)), instanceData.data(),
                 GL_STREAM_DRAW);

    glUseProgram(meshProgram);
    const Mat4 viewProj = camera.projectionMatrix() * camera.viewMatrix();
    glUniformMatrix4fv(u(meshProgram, "uViewProj"), 1, GL_FALSE, &viewProj[0][0]);
    const Vec3 eye = camera.gameObject().transform().position();
    glUniform3f(u(meshProgram, "uEye"), eye.x, eye.y, eye.z);
    const RenderSettings& settings = renderSettings(engine.scene());
    const Vec4 amb = settings.ambientColor;
    glUniform3f(u(meshProgram, "uAmbient"), amb.r, amb.g, amb.b);

    int types[kMaxLights] = {};
    float pos[kMaxLights * 3] = {}, dir[kMaxLights * 3] = {}, col[kMaxLights * 3] = {};
    float range[kMaxLights] = {}, cosHalf[kMaxLights] = {};
    int count = 0;
    for (Light* l : engine.scene().findObjectsOfType<Light>()) {
        if (!l->enabled() || count == kMaxLights) continue;
        const Transform& t = l->gameObject().transform();
        const Vec3 p = t.position(), d = t.forward();
        types[count] = l->type == Light::Type::Directional ? 0 : l->type == Light::Type::Point ? 1 : 2;
        for (int k = 0; k < 3; ++k) {
            pos[count * 3 + k] = p[k];
            dir[count * 3 + k] = d[k];
            col[count * 3 + k] = l->color[k] * clampField(l->intensity, 0, 100);
        }
        range[count] = clampField(l->range, 0, 1e6f);
        cosHalf[count] = std::cos(clampField(l->spotAngle, 1, 179) * 0.5f * kPi / 180.0f);
        ++count;
    }
    glUniform1i(u(meshProgram, "uLightCount"), count);
    glUniform1iv(u(meshProgram, "uLightType"), kMaxLights, types);
    glUniform3fv(u(meshProgram, "uLightPos"), kMaxLights, pos);
    glUniform3fv(u(meshProgram, "uLightDir"), kMaxLights, dir);
    glUniform3fv(u(meshProgram, "uLightColor"), kMaxLights, col);
    glUniform1fv(u(meshProgram, "uLightRange"), kMaxLights, range);
    glUniform1fv(u(meshProgram, "uLightCosHalf"), kMaxLights, cosHalf);

    const bool fog = settings.fogDrawable();
    glUniform1i(u(meshProgram, "uFog"), fog ? 1 : 0);
    const Vec4 fc = settings.fogColor;
    glUniform3f(u(meshProgram, "uFogColor"), fc.r, fc.g, fc.b);
    glUniform1f(u(meshProgram, "uFogStart"), settings.fogStartDistance);
    glUniform1f(u(meshProgram, "uFogEnd"), settings.fogEndDistance);

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDisable(GL_CULL_FACE);
    const GLint colorLoc = u(meshProgram, "uColor");
    for (size_t i = 0; i < order.size(); ++i) {
        const Group& g = *order[i];
        const bool transparent = g.material->color.a < 0.999f;
        if (transparent) {
            glEnable(GL_BLEND);
            glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
            glDepthMask(GL_FALSE);
        } else {
            glDisable(GL_BLEND);
            glDepthMask(GL_TRUE);
        }
        const Geometry& geo = geometry(*g.mesh);
        glBindVertexArray(geo.vao);
        glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
        for (GLuint c = 0; c < 4; ++c)
            glVertexAttribPointer(2 + c, 4, GL_FLOAT, GL_FALSE, 16 * sizeof(float),
                                  reinterpret_cast<const void*>(offsets[i] + c * 4 * sizeof(float)));
        const Vec4 mc = g.material->color;
        glUniform4f(colorLoc, mc.r, mc.g, mc.b, mc.a);
        const auto instances = static_cast<GLsizei>(g.transforms.size());
        glDrawElementsInstanced(GL_TRIANGLES, geo.indexCount, GL_UNSIGNED_INT, nullptr, instances);
        ++stats.drawCalls;
        stats.triangles += static_cast<int64_t>(geo.indexCount / 3) * instances;
    }
    glBindVertexArray(0);
    glDepthMask(GL_TRUE);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
}

void GlRenderer::Impl::drawPost(Camera* camera, double realtime, int width, int height, RenderStats& stats) {
    float jitter = 0, shake = 0, grain = 0, grainSize = 1, luminance = 0;
    int colored = 0;
    Vec4 tint{0, 0, 0, 0};
    if (camera)
        for (ScreenEffect* e : camera->screenEffects()) {
            if (auto* g = dynamic_cast<AnalogGlitch*>(e)) {
                jitter = std::max(jitter, clampField(g->scanLineJitter, 0, 1));
                shake = std::max(shake, clampField(g->horizontalShake, 0, 1));
            } else if (auto* f = dynamic_cast<FilmGrain*>(e)) {
                grain = clampField(f->intensity, 0, 1);
                grainSize = clampField(f->size, 0.3f, 3);
                luminance = clampField(f->luminanceContribution, 0, 1);
                colored = f->colored ? 1 : 0;
            } else if (auto* p = dynamic_cast<FullScreenPass*>(e); p && p->material) {
                tint = p->material->color;
                tint.a = clampField(tint.a, 0, 1);
            }
        }
    glUseProgram(postProgram);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, sceneTexture);
    glUniform1i(u(postProgram, "uScene"), 0);
    glUniform2f(u(postProgram, "uSize"), static_cast<float>(width), static_cast<float>(height));
    // Noise changes each 60th of a second and repeats after a while, so the hash keeps its precision.
    glUniform1f(u(postProgram, "uFrame"), static_cast<float>(std::fmod(std::floor(realtime * 60.0), 997.0)));
    glUniform1f(u(postProgram, "uJitter"), jitter);
    glUniform1f(u(postProgram, "uShake"), shake);
    glUniform1f(u(postProgram, "uGrain"), grain);
    glUniform1f(u(postProgram, "uGrainSize"), grainSize * static_cast<float>(height) / 720.0f);
    glUniform1f(u(postProgram, "uLuminance"), luminance);
    glUniform1i(u(postProgram, "uGrainColored"), colored);
    glUniform4f(u(postProgram, "uTint"), tint.r, tint.g, tint.b, tint.a);
    glBindVertexArray(postVao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glBindVertexArray(0);
    ++stats.drawCalls;
    stats.triangles += 1;
}

void GlRenderer::Impl::drawUiTriangles(const std::vector<UiVertex>& vertices, int mode, GLuint tex, Vec4 color,
                                       RenderStats& stats) {
    if (vertices.empty()) return;
    glBindBuffer(GL_ARRAY_BUFFER, uiVbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(UiVertex)), vertices.data(),
                 GL_STREAM_DRAW);
    glUniform1i(u(uiProgram, "uMode"), mode);
    glUniform4f(u(uiProgram, "uColor"), color.r, color.g, color.b, color.a);
    if (mode) glBindTexture(GL_TEXTURE_2D, tex);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(vertices.size()));
    ++stats.drawCalls;
    stats.triangles += static_cast<int64_t>(vertices.size() / 3);
}

namespace {

void pushQuad(std::vector<UiVertex>& v, float x0, float y0, float x1, float y1, float u0, float v0, float u1, float v1) {
    v.insert(v.end(), {{x0, y0, u0, v0}, {x1, y0, u1, v0}, {x1, y1, u1, v1}, {x0, y0, u0, v0}, {x1, y1, u1, v1}, {x0, y1, u0, v1}});
}

// A pie of the rectangle around `pivot`: from `start` degrees (screen angles:
// 0 right, 90 down) through `sweep` degrees, clockwise on screen when positive.
void pushRadial(std::vector<UiVertex>& v, const Rect& r, Vec2 pivot, float start, float sweep) {
    constexpr int kSteps = 96;
    auto edge = [&](float degrees) {
        const float a = degrees * kPi / 180.0f;
        const Vec2 d{std::cos(a), std::sin(a)};
        float t = 1e9f;
        if (d.x > 1e-6f) t = std::min(t, (r.x + r.width - pivot.x) / d.x);
        if (d.x < -1e-6f) t = std::min(t, (r.x - pivot.x) / d.x);
        if (d.y > 1e-6f) t = std::min(t, (r.y + r.height - pivot.y) / d.y);
        if (d.y < -1e-6f) t = std::min(t, (r.y - pivot.y) / d.y);
        return pivot + d * std::max(t, 0.0f);
    };
    auto uv = [&](Vec2 p) { return Vec2((p.x - r.x) / r.width, (p.y - r.y) / r.height); };
    const Vec2 pu = uv(pivot);
    const int steps = std::max(1, static_cast<int>(std::ceil(kSteps * std::abs(sweep) / 360.0f)));
    Vec2 prev = edge(start);
    for (int i = 1; i <= steps; ++i) {
        const Vec2 next = edge(start + sweep * static_cast<float>(i) / static_cast<float>(steps));
        const Vec2 a = uv(prev), b = uv(next);
        v.insert(v.end(), {{pivot.x, pivot.y, pu.x, pu.y}, {prev.x, prev.y, a.x, a.y}, {next.x, next.y, b.x, b.y}});
        prev = next;
    }
}

void imageVertices(const Image& img, Rect r, std::vector<UiVertex>& v) {
    if (img.preserveAspect && img.sprite && img.sprite->width > 0 && img.sprite->height > 0 && r.height > 0) {
        const float aspect = static_cast<float>(img.sprite->width) / static_cast<float>(img.sprite->height);
        if (r.width / r.height > aspect) {
            const float w = r.height * aspect;
            r.x += (r.width - w) * 0.5f;
            r.width = w;
        } else {
            const float h = r.width / aspect;
            r.y += (r.height - h) * 0.5f;
            r.height = h;
        }
    }
    if (r.width <= 0 || r.height <= 0) return;
    const float f = img.fillAmount();
    if (img.type != Image::Type::Filled || f >= 1.0f) {
        pushQuad(v, r.x, r.y, r.x + r.width, r.y + r.height, 0, 0, 1, 1);
        return;
    }
    if (f <= 0) return;
    const int origin = ((img.fillOrigin % 4) + 4) % 4;
    switch (img.fillMethod) {
        case Image::FillMethod::Horizontal:
            if (origin % 2 == 0)
                pushQuad(v, r.x, r.y, r.x + r.width * f, r.y + r.height, 0, 0, f, 1);
            else
                pushQuad(v, r.x + r.width * (1 - f), r.y, r.x + r.width, r.y + r.height, 1 - f, 0, 1, 1);
            return;
        case Image::FillMethod::Vertical:
            if (origin % 2 == 0)
                pushQuad(v, r.x, r.y + r.height * (1 - f), r.x + r.width, r.y + r.height, 0, 1 - f, 1, 1);
            else
                pushQuad(v, r.x, r.y, r.x + r.width, r.y + r.height * f, 0, 0, 1, f);
            return;
        default: break;
    }
    float start = 0, total = 360;
    Vec2 pivot = r.center();
    const Vec2 corners[4] = {{r.x, r.y + r.height}, {r.x, r.y}, {r.x + r.width, r.y}, {r.x + r.width, r.y + r.height}};
    const Vec2 edges[4] = {{r.center().x, r.y + r.height}, {r.x, r.center().y}, {r.center().x, r.y}, {r.x + r.width, r.center().y}};
    if (img.fillMethod == Image::FillMethod::Radial90) {
        pivot = corners[origin];
        start = 270.0f + 90.0f * static_cast<float>(origin);
        total = 90;
    } else if (img.fillMethod == Image::FillMethod::Radial180) {
        pivot = edges[origin];
        start = 180.0f + 90.0f * static_cast<float>(origin);
        total = 180;
    } else {
        start = 90.0f - 90.0f * static_cast<float>(origin);
    }
    if (img.fillClockwise)
        pushRadial(v, r, pivot, start, total * f);
    else
        pushRadial(v, r, pivot, start + total, -total * f);
}

}  // namespace

void GlRenderer::Impl::drawUi(EventSystem& events, int width, int height, RenderStats& stats) {
    glUseProgram(uiProgram);
    glUniform2f(u(uiProgram, "uScreen"), static_cast<float>(width), static_cast<float>(height));
    glUniform1i(u(uiProgram, "uTex"), 0);
    glActiveTexture(GL_TEXTURE0);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glBindVertexArray(uiVao);
    std::vector<UiVertex> v;
    for (Graphic* g : events.drawList()) {
        RectTransform* rt = g->rectTransform();
        if (!rt) continue;
        Vec4 color = g->color;
        color.a = g->effectiveAlpha();
        if (color.a <= 0.001f) continue;
        const Rect r = rt->screenRect();
        v.clear();
        if (auto* img = dynamic_cast<Image*>(g)) {
            imageVertices(*img, r, v);
            const GLuint tex = img->sprite ? texture(*img->sprite) : 0;
            drawUiTriangles(v, tex ? 1 : 0, tex, color, stats);
        } else if (auto* text = dynamic_cast<Text*>(g); text && font.loaded()) {
            Canvas* canvas = Canvas::of(g->gameObject());
            const float scale = canvas ? canvas->rootCanvas().scaleFactor() : 1.0f;
            for (const GlyphQuad& q : font.layout(text->text, static_cast<float>(text->fontSize) * scale, r, text->alignment))
                pushQuad(v, q.x0, q.y0, q.x1, q.y1, q.u0, q.v0, q.u1, q.v1);
            drawUiTriangles(v, 2, fontTexture, color, stats);
        }
    }
    glBindVertexArray(0);
    glDisable(GL_BLEND);
}

}  // namespace engine::gl
