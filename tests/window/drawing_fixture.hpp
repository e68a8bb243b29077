// What the window tests look at: a picture read back from GL or a saved PNG,
// and the renderer on a small hidden window of the test's own process.
#pragma once

#include <GLES3/gl3.h>
#include <SDL.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tests/window/hidden_gl_context.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/screen.hpp"
#include "engine/core/transform.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/gl/gl_renderer.hpp"
#include "engine/render/light.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "engine/render/visibility_system.hpp"

namespace window_test {

struct Picture {
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;
    float luminance(int x, int y) const {
        const unsigned char* p = &rgb[(static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 3];
        return 0.299f * p[0] + 0.587f * p[1] + 0.114f * p[2];
    }
    // Variance of the luminance over a region: near zero for a flat colour.
    float variance(int x0, int y0, int x1, int y1) const {
        double sum = 0, sq = 0;
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                const double l = luminance(x, y);
                sum += l;
                sq += l * l;
                ++n;
            }
        if (n == 0) return 0;
        const double mean = sum / n;
        return static_cast<float>(sq / n - mean * mean);
    }
};

// The bound framebuffer's bottom-left `width`×`height` pixels, as a picture.
inline Picture readFramebuffer(int width, int height) {
    Picture p;
    p.width = width;
    p.height = height;
    std::vector<unsigned char> rgba(static_cast<size_t>(width) * height * 4);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    // GL's rows run bottom to top; the picture's top to bottom.
    for (int y = height - 1; y >= 0; --y)
        for (int x = 0; x < width; ++x) {
            const unsigned char* q = &rgba[(static_cast<size_t>(y) * width + static_cast<size_t>(x)) * 4];
            p.rgb.insert(p.rgb.end(), {q[0], q[1], q[2]});
        }
    return p;
}

// The renderer on a small hidden window of this process's own, with scenes
// made for the purpose: what a camera sees of boxes, lights, fog and grain.
class Drawing : public ::testing::Test {
protected:
    // A fresh engine, for a test that draws more than one scene.
    void restart() {
        engine_.reset();  // one engine at a time
        auto clock = std::make_unique<engine::ManualClock>();
        clock_ = clock.get();
        engine_ = std::make_unique<engine::Engine>(std::move(clock));
        engine_->screen().setSize(kW, kH);
        engine::VisibilitySystem::install(*engine_);
    }
    // What the renderer draws now, read back from the window.
    Picture readBack() const { return readFramebuffer(kW, kH); }
    // Another frame of the loaded scene, after `change`, drawn and read back.
    Picture redraw(const std::function<void(engine::Scene&)>& change, const engine::gl::RenderOptions& options = {}) {
        change(engine_->scene());
        engine_->frame();
        renderer_.render(*engine_, nullptr, kW, kH, options);
        return readBack();
    }

    static constexpr int kW = 320, kH = 180;

    void SetUp() override {
        const std::string& why = context();
        if (!why.empty()) GTEST_SKIP() << why;
        const engine::gl::GlResult ready = renderer_.init(engine::gl::GlRenderer::kDefaultFont);
        ASSERT_TRUE(ready.ok()) << ready.error;
        restart();
    }
    void TearDown() override {
        engine_.reset();
    }

    // The program's one hidden window and context; empty when it is there, else why not.
    static const std::string& context() { return testing_support::hiddenGlContext(kW, kH); }

    // A camera at the origin looking along +Z over a dark blue background, a
    // white light shining the same way, and whatever `more` adds.
    Picture draw(const std::function<void(engine::Scene&)>& more, const engine::gl::RenderOptions& options = {}) {
        engine_->registerScene(0, [&](engine::Scene& s) {
            auto& cam = s.createObject("Camera").addComponent<engine::Camera>();
            cam.backgroundColor = {0.0f, 0.0f, 0.3f, 1.0f};
            auto& sun = s.createObject("Sun").addComponent<engine::Light>();
            sun.type = engine::Light::Type::Directional;
            more(s);
        });
        engine_->loadSceneNow(0);
        engine_->frame();
        renderer_.render(*engine_, nullptr, kW, kH, options);
        return readBack();
    }
    // A 2 × 2 quad facing the camera: its left half sub-mesh 0, its right half sub-mesh 1.
    static std::shared_ptr<engine::Mesh> twoPartMesh() {
        auto m = std::make_shared<engine::Mesh>();
        m->kind = engine::Mesh::Kind::Custom;
        m->bounds = engine::Aabb::fromCenterSize(engine::Vec3(0), engine::Vec3(2, 2, 0));
        for (float x0 : {-1.0f, 0.0f})
            for (const engine::Vec2 c : {engine::Vec2(0, 0), engine::Vec2(1, 0), engine::Vec2(1, 1), engine::Vec2(0, 1)})
                m->vertices.push_back({{x0 + c.x, c.y * 2 - 1, 0}, {0, 0, -1}, c});
        m->indices = {0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7};
        m->subMeshes = {{0, 6}, {6, 6}};
        return m;
    }
    static engine::GameObject& box(engine::Scene& s, engine::Vec3 at, engine::Vec4 color,
                                   std::shared_ptr<engine::Material> shared = nullptr) {
        engine::GameObject& o = s.createObject("Box");
        o.transform().setPosition(at);
        auto& r = o.addComponent<engine::MeshRenderer>();
        r.mesh = engine::Mesh::box();
        if (!shared) {
            shared = engine::Material::create("box");
            shared->color = color;
        }
        r.materials = {shared};
        return o;
    }
    static const unsigned char* pixel(const Picture& p, int x, int y) {
        return &p.rgb[(static_cast<size_t>(y) * static_cast<size_t>(p.width) + static_cast<size_t>(x)) * 3];
    }

    engine::gl::GlRenderer renderer_;
    std::unique_ptr<engine::Engine> engine_;
    engine::ManualClock* clock_ = nullptr;  // the engine's, after restart()
};

}  // namespace window_test
