// A running engine for the animation tests: the engine fixture with the
// animation system installed and the log captured, and an animator whose event
// handlers record the game time they ran at.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/anim/animation_system.hpp"
#include "engine/anim/animator.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/time.hpp"
#include "tests/support/engine_fixture.hpp"

namespace anim_test {

inline constexpr double kFrame = testing_support::EngineFixture::kFrame;

class AnimFixture : public ::testing::Test, protected testing_support::EngineFixture {
protected:
    AnimFixture() : EngineFixture(Log::Captured) { install<engine::AnimationSystem>(); }

    // Loads a scene with one animator on "monster"; `build` adds its states.
    void load(const std::function<void(engine::Scene&, engine::Animator&)>& build) {
        EngineFixture::load([this, build](engine::Scene& s) {
            animator = &s.createObject("monster").addComponent<engine::Animator>();
            build(s, *animator);
        });
    }

    void runFrames(int count, double dt = kFrame) { frames(count, dt); }

    // Records (event, game time) each time the event fires.
    void record(const std::string& event) {
        animator->addEventHandler(event, [this, event] { fired.emplace_back(event, engine::Time::time()); });
    }
    std::vector<std::string> firedNames() const {
        std::vector<std::string> out;
        for (auto& f : fired) out.push_back(f.first);
        return out;
    }

    engine::Animator* animator = nullptr;
    std::vector<std::pair<std::string, double>> fired;
    std::vector<std::string>& debugLines = log().lines;
};

}  // namespace anim_test
