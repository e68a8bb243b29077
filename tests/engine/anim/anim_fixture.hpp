// A running engine for the animation tests: a manual clock, the animation
// system installed, the debug log captured, frames of 1/60 s, and an animator
// whose event handlers record the game time they ran at.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/anim/animation_system.hpp"
#include "engine/anim/animator.hpp"
#include "engine/core/clock.hpp"
#include "engine/core/debug.hpp"
#include "tests/support/log_capture.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/time.hpp"

namespace anim_test {

inline constexpr double kFrame = 1.0 / 60.0;

// The capture is a base: it outlives the engine, so lines logged while the
// engine goes are still caught.
class AnimFixture : public ::testing::Test, protected testing_support::LogCapture {
protected:
    AnimFixture() : runtime(std::unique_ptr<engine::Clock>(clock)) {
        engine::AnimationSystem::install(runtime);
    }

    // Loads a scene with one animator on "monster"; `build` adds its states.
    void load(const std::function<void(engine::Scene&, engine::Animator&)>& build) {
        runtime.registerScene(0, [this, build](engine::Scene& s) {
            animator = &s.createObject("monster").addComponent<engine::Animator>();
            build(s, *animator);
        });
        runtime.loadSceneNow(0);
    }

    void runFrames(int count, double dt = kFrame) {
        for (int i = 0; i < count; ++i) {
            clock->advance(dt);
            runtime.frame();
        }
    }
    void seconds(double s) { runFrames(static_cast<int>(s / kFrame + 0.5)); }

    // Records (event, game time) each time the event fires.
    void record(const std::string& event) {
        animator->addEventHandler(event, [this, event] { fired.emplace_back(event, engine::Time::time()); });
    }
    std::vector<std::string> firedNames() const {
        std::vector<std::string> out;
        for (auto& f : fired) out.push_back(f.first);
        return out;
    }

    engine::ManualClock* clock = new engine::ManualClock();
    engine::Engine runtime;
    engine::Animator* animator = nullptr;
    std::vector<std::pair<std::string, double>> fired;
    std::vector<std::string>& debugLines = lines;

};

}  // namespace anim_test
