// A running engine for the render tests: a manual clock, the visibility
// system installed, the debug log captured, frames of 1/60 s, and builders
// for cameras and boxes. Scenes are built by the test and loaded at once.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/clock.hpp"
#include "engine/core/debug.hpp"
#include "tests/support/log_capture.hpp"
#include "engine/core/engine.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "engine/render/visibility_system.hpp"

namespace render_test {

inline constexpr double kFrame = 1.0 / 60.0;

// Counts the visibility reports its object receives, and remembers their order.
class VisibilityProbe : public engine::Component {
public:
    int visible = 0;
    int invisible = 0;
    std::vector<std::string> order;
    std::function<void()> whenVisible;
    std::function<void()> whenInvisible;
    void onBecameVisible() override {
        ++visible;
        order.push_back("visible");
        if (whenVisible) whenVisible();
    }
    void onBecameInvisible() override {
        ++invisible;
        order.push_back("invisible");
        if (whenInvisible) whenInvisible();
    }
};

inline VisibilityProbe& probe(engine::GameObject& o) { return *o.getComponent<VisibilityProbe>(); }
inline engine::MeshRenderer& renderer(engine::GameObject& o) { return *o.getComponent<engine::MeshRenderer>(); }

// The capture is a base: it outlives the engine, so lines logged while the
// engine goes are still caught.
class RenderFixture : public ::testing::Test, protected testing_support::LogCapture {
protected:
    RenderFixture() : runtime(std::unique_ptr<engine::Clock>(clock)) {
        visibility = &engine::VisibilitySystem::install(runtime);
    }

    // Registers the builder as scene 0 and loads it now.
    void load(std::function<void(engine::Scene&)> build) {
        runtime.registerScene(0, std::move(build));
        runtime.loadSceneNow(0);
    }

    void runFrames(int count) {
        for (int i = 0; i < count; ++i) {
            clock->advance(kFrame);
            runtime.frame();
        }
    }

    // A camera at `position` turned by Euler angles `euler` (degrees).
    static engine::Camera& addCamera(engine::Scene& s, const std::string& name, engine::Vec3 position,
                                     engine::Vec3 euler = {0, 0, 0}) {
        engine::GameObject& o = s.createObject(name);
        o.transform().setPosition(position);
        o.transform().setEulerAngles(euler);
        return o.addComponent<engine::Camera>();
    }

    // A 1 m box with a probe listening to its visibility reports.
    static engine::GameObject& addBox(engine::Scene& s, const std::string& name, engine::Vec3 position) {
        engine::GameObject& o = s.createObject(name);
        o.transform().setPosition(position);
        o.addComponent<engine::MeshRenderer>().mesh = engine::Mesh::box();
        o.addComponent<VisibilityProbe>();
        return o;
    }

    engine::ManualClock* clock = new engine::ManualClock();
    engine::Engine runtime;
    engine::VisibilitySystem* visibility = nullptr;
    std::vector<std::string>& debugLines = lines;

};

}  // namespace render_test
