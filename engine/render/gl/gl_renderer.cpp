#include "engine/render/gl/gl_renderer.hpp"

#include <GLES3/gl3.h>

#include <algorithm>
#include <cmath>

#include "engine/core/debug.hpp"
#include "engine/core/engine.hpp"
#include "engine/render/brightness.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/gl/flash_guard.hpp"
#include "engine/render/gl/mesh_pass.hpp"
#include "engine/render/gl/post_pass.hpp"
#include "engine/render/gl/shaders.hpp"
#include "engine/render/gl/shadow_pass.hpp"
#include "engine/render/gl/sprite_pass.hpp"
#include "engine/render/gl/texture_cache.hpp"
#include "engine/render/gl/ui_pass.hpp"
#include "engine/render/render_list.hpp"

namespace engine::gl {

// The passes make GL objects as they are made, so they wait for init() and a context.
struct GlRenderer::Impl {
    Shaders shaders;
    std::unique_ptr<TextureCache> textures;
    std::unique_ptr<ShadowPass> shadows;
    std::unique_ptr<SpritePass> sprites;
    std::unique_ptr<MeshPass> meshes;
    std::unique_ptr<PostPass> post;
    std::unique_ptr<UiPass> ui;
    // Made when safe flashes are first asked for and dropped when they are
    // turned off, so the guard costs nothing (not even memory) while off.
    std::unique_ptr<FlashGuard> guard;
    bool guardRefused = false;  // its programs would not build here; said once
    RenderList list;

    // The guard, made if it is wanted and can be; null otherwise.
    FlashGuard* flashGuard(bool wanted) {
        if (!wanted) {
            guard.reset();
            return nullptr;
        }
        if (!guard && !guardRefused) {
            auto made = std::make_unique<FlashGuard>();
            if (const GlResult built = made->build(); built.ok()) {
                guard = std::move(made);
            } else {
                guardRefused = true;
                Debug::log("safe flashes: the picture cannot be guarded here (" + built.error + ")");
            }
        }
        return guard.get();
    }
};

RenderOptions RenderOptions::of(const DisplayOptions& display, Quality level) {
    const QualityLevel q = qualityLevel(level);
    const float asked = std::isfinite(display.resolutionScale) ? display.resolutionScale : 1.0f;
    return {.resolutionScale = std::min(asked, q.resolutionScale),
            .postEffects = display.postEffects && q.postEffects,
            .shadowMapSize = q.shadowMapSize,
            .vignette = q.vignette,
            .safeFlashes = display.safeFlashes,
            .brightness = display.brightness};
}

GlRenderer::GlRenderer() = default;
GlRenderer::~GlRenderer() = default;

GlResult GlRenderer::init(const std::string& font) {
    font_ = font;
    auto impl = std::make_unique<Impl>();
    if (GlResult built = impl->shaders.build(); !built.ok()) return built;
    impl->textures = std::make_unique<TextureCache>();
    impl->textures->setFolder(textureFolder_);
    impl->shadows = std::make_unique<ShadowPass>();
    impl->sprites = std::make_unique<SpritePass>();
    impl->meshes = std::make_unique<MeshPass>();
    impl->post = std::make_unique<PostPass>();
    impl->ui = std::make_unique<UiPass>();
    GlResult result = impl->ui->loadFont(font);
    if (glGetError() != GL_NO_ERROR) return GlResult::failed("the GL context refuses the renderer's set-up");
    if (const GLubyte* name = glGetString(GL_RENDERER)) gpuName_ = reinterpret_cast<const char*>(name);
    impl_ = std::move(impl);
    return result;
}

void GlRenderer::abandonContext() { impl_.reset(); }

GlResult GlRenderer::recreate() { return init(font_); }

void GlRenderer::dropCaches() {
    if (!impl_) return;
    impl_->textures = std::make_unique<TextureCache>();
    impl_->textures->setFolder(textureFolder_);
    impl_->ui->dropPictures();
}

void GlRenderer::setTextureFolder(const std::string& folder) {
    textureFolder_ = folder;
    if (impl_) impl_->textures->setFolder(folder);
}

namespace {

// Below a quarter of the pixels the picture is mush; a scale that is no number draws at full size.
constexpr float kMinResolutionScale = 0.25f;
// Beyond this a phone's memory goes to one depth texture.
constexpr int kMaxShadowMapSize = 4096;

int scaled(int pixels, float scale) { return std::max(1, static_cast<int>(std::lround(static_cast<float>(pixels) * scale))); }

}  // namespace

void GlRenderer::render(Engine& engine, const UiDrawList* ui, int width, int height, const RenderOptions& options) {
    stats_ = {};
    if (width <= 0 || height <= 0 || !impl_) return;
    Impl& m = *impl_;
    collectRenderList(engine, m.list);
    // The calibration steps the lit scene in the shader; what is drawn
    // without lighting (fog, the clear colour) is stepped alike here.
    const BrightnessStep step = BrightnessStep::of(options.brightness);
    m.list.fogColor = step.srgb(m.list.fogColor);
    const Vec3 background = step.srgb(Vec3(m.list.background));
    m.list.background = Vec4(background, m.list.background.a);
    glUseProgram(m.shaders.mesh().id);
    glUniform1f(m.shaders.mesh().exposure, step.exposure);
    glUniform1f(m.shaders.mesh().gamma, step.gamma);

    const float scale =
        std::isfinite(options.resolutionScale) ? std::clamp(options.resolutionScale, kMinResolutionScale, 1.0f) : 1.0f;
    const int sceneW = scaled(width, scale), sceneH = scaled(height, scale);
    PostEffects effects = PostEffects::of(Camera::main());
    if (!options.postEffects) {
        effects.jitter = effects.shake = effects.grain = 0;
    } else {
        effects.vignette = std::isfinite(options.vignette) ? std::clamp(options.vignette, 0.0f, 1.0f) : 0.0f;
    }
    if (options.safeFlashes) effects.soften();
    // A game pass's tint carries meaning (the damage flash), so it is drawn even
    // without the grain and glitch.
    const bool post = options.postEffects || effects.tint.a > 0;
    FlashGuard* guard = m.flashGuard(options.safeFlashes);
    // The guard's target has no depth: the scene is drawn off-screen and copied in.
    const bool offscreen = post || guard || sceneW != width || sceneH != height;

    if (m.list.hasCamera) m.meshes->uploadInstances(m.list);
    const int shadowSize = std::clamp(options.shadowMapSize, 0, kMaxShadowMapSize);
    const ShadowMaps shadows =
        m.list.hasCamera ? m.shadows->render(m.list, *m.meshes, m.shaders.shadow(), shadowSize, stats_) : ShadowMaps{};

    if (offscreen) {
        m.post->bindTarget(sceneW, sceneH);
    } else {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(0, 0, width, height);
    }
    const Vec4 bg = m.list.background;
    glClearColor(bg.r, bg.g, bg.b, 1);
    glClearDepthf(1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    m.meshes->draw(m.list, m.shaders.mesh(), *m.textures, shadows, stats_);
    m.sprites->draw(m.list, m.shaders.sprite(), *m.textures, stats_);
    stats_.sceneWidth = sceneW;
    stats_.sceneHeight = sceneH;

    // Where the picture is finished: the screen, or the guard's target.
    const GLuint screen = guard ? guard->bindTarget(width, height) : 0;
    if (post) {
        glBindFramebuffer(GL_FRAMEBUFFER, screen);
        glViewport(0, 0, width, height);
        m.post->draw(effects, engine.timeState().realtime, width, height, m.shaders.post(), stats_);
        stats_.postPass = true;
    } else if (offscreen) {
        m.post->blitToScreen(width, height, screen);
        glViewport(0, 0, width, height);
    }
    if (ui) m.ui->draw(*ui, m.shaders.ui(), width, height, stats_);
    if (guard) {
        guard->present(engine.timeState().realtime, stats_);
        stats_.flashWeight = guard->lastWeight();
    }
}

}  // namespace engine::gl
