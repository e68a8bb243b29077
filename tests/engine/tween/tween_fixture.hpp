// A running engine for the tween tests: the engine fixture with a loaded
// scene, the TweenManager installed and the log captured.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine.hpp"
#include "engine/tween/sequence.hpp"
#include "engine/tween/tween.hpp"
#include "engine/tween/tween_manager.hpp"
#include "tests/support/engine_fixture.hpp"

namespace tween_test {

// Lets tests name the default step without naming the engine fixture.
inline constexpr double kFrame = testing_support::EngineFixture::kFrame;

class TweenFixture : public ::testing::Test, protected testing_support::EngineFixture {
protected:
    TweenFixture() : EngineFixture(Log::Captured) {
        load([](engine::Scene& s) { s.createObject("floor"); });
        // Installed once the scene is loaded and before any test body runs, so tests share this
        // manager rather than causing one to be made.
        tweens = &install<engine::TweenManager>();
    }

    void runFrames(int count, double dt = kFrame) { frames(count, dt); }

    // The position is set before any tween exists, so it becomes the start value a first tween
    // reads.
    engine::GameObject& makeObject(const std::string& name = "thing", engine::Vec3 position = {0, 0, 0}) {
        engine::GameObject& o = current().createObject(name);
        o.transform().setPosition(position);
        return o;
    }

    float x(engine::GameObject& o) { return o.transform().position().x; }

    // Borrowed from the engine; the fixture does not delete it.
    engine::TweenManager* tweens = nullptr;
    // A reference to the captured log itself, so clearing it resets the count.
    std::vector<std::string>& debugLines = log().lines;
};

}  // namespace tween_test
