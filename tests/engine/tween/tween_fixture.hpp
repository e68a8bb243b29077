// A running engine for the tween tests: a manual clock, a loaded scene, the
// TweenManager installed, the debug log captured, and frames of 1/60 s.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/clock.hpp"
#include "engine/core/debug.hpp"
#include "tests/support/log_capture.hpp"
#include "engine/core/engine.hpp"
#include "engine/tween/sequence.hpp"
#include "engine/tween/tween.hpp"
#include "engine/tween/tween_manager.hpp"

namespace tween_test {

inline constexpr double kFrame = 1.0 / 60.0;

// The capture is a base: it outlives the engine, so lines logged while the
// engine goes are still caught.
class TweenFixture : public ::testing::Test, protected testing_support::LogCapture {
protected:
    TweenFixture() : runtime(std::unique_ptr<engine::Clock>(clock)) {
        runtime.registerScene(0, [](engine::Scene& s) { s.createObject("floor"); });
        runtime.loadSceneNow(0);
        tweens = &engine::TweenManager::install(runtime);
    }

    // Advances the clock before each frame, as the window's loop does.
    void runFrames(int count, double dt = kFrame) {
        for (int i = 0; i < count; ++i) {
            clock->advance(dt);
            runtime.frame();
        }
    }

    engine::GameObject& makeObject(const std::string& name = "thing", engine::Vec3 position = {0, 0, 0}) {
        engine::GameObject& o = runtime.scene().createObject(name);
        o.transform().setPosition(position);
        return o;
    }

    float x(engine::GameObject& o) { return o.transform().position().x; }

    engine::ManualClock* clock = new engine::ManualClock();
    engine::Engine runtime;
    engine::TweenManager* tweens = nullptr;
    std::vector<std::string>& debugLines = lines;

};

}  // namespace tween_test
