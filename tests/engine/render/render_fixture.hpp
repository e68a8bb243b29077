// A running engine for the render tests: the engine fixture with the
// visibility system installed and the log captured, and builders for cameras
// and boxes. Scenes are built by the test and loaded at once.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "engine/render/visibility_system.hpp"
#include "tests/support/engine_fixture.hpp"

namespace render_test {

inline constexpr double kFrame = testing_support::EngineFixture::kFrame;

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

class RenderFixture : public ::testing::Test, protected testing_support::EngineFixture {
protected:
    RenderFixture() : EngineFixture(Log::Captured) { visibility = &install<engine::VisibilitySystem>(); }

    void runFrames(int count) { frames(count); }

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

    engine::VisibilitySystem* visibility = nullptr;
    std::vector<std::string>& debugLines = log().lines;
};

}  // namespace render_test
