#include "engine/render/gl/gl_renderer.hpp"

#include <GLES3/gl3.h>

#include "engine/core/engine.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/gl/mesh_pass.hpp"
#include "engine/render/gl/post_pass.hpp"
#include "engine/render/gl/shaders.hpp"
#include "engine/render/gl/ui_pass.hpp"
#include "engine/render/render_list.hpp"

namespace engine::gl {

// The passes make GL objects as they are made, so they wait for init() and a context.
struct GlRenderer::Impl {
    Shaders shaders;
    std::unique_ptr<MeshPass> meshes;
    std::unique_ptr<PostPass> post;
    std::unique_ptr<UiPass> ui;
    RenderList list;
};

GlRenderer::GlRenderer() = default;
GlRenderer::~GlRenderer() = default;

GlResult GlRenderer::init(const std::filesystem::path& font) {
    auto impl = std::make_unique<Impl>();
    if (GlResult built = impl->shaders.build(); !built.ok()) return built;
    impl->meshes = std::make_unique<MeshPass>();
    impl->post = std::make_unique<PostPass>();
    impl->ui = std::make_unique<UiPass>();
    GlResult result = impl->ui->loadFont(font);
    if (glGetError() != GL_NO_ERROR) return GlResult::failed("the GL context refuses the renderer's set-up");
    impl_ = std::move(impl);
    return result;
}

void GlRenderer::render(Engine& engine, const UiDrawList* ui, int width, int height) {
    stats_ = {};
    if (width <= 0 || height <= 0 || !impl_) return;
    Impl& m = *impl_;
    collectRenderList(engine, m.list);

    m.post->bindTarget(width, height);
    const Vec4 bg = m.list.background;
    glClearColor(bg.r, bg.g, bg.b, 1);
    glClearDepthf(1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    m.meshes->draw(m.list, m.shaders.mesh(), stats_);

    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, width, height);
    m.post->draw(PostEffects::of(Camera::main()), engine.timeState().realtime, width, height, m.shaders.post(), stats_);
    if (ui) m.ui->draw(*ui, m.shaders.ui(), width, height, stats_);
}

}  // namespace engine::gl
