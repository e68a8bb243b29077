// A small engine for tests: a manual clock, one registered scene built by the
// test, and helpers that run frames at 60 per second.
#pragma once

#include <functional>
#include <memory>

#include "engine/core/engine.hpp"

namespace testing_support {

class EngineFixture {
public:
    static constexpr double kFrame = 1.0 / 60.0;

    explicit EngineFixture(std::unique_ptr<engine::RandomSource> random = nullptr) {
        auto c = std::make_unique<engine::ManualClock>();
        clock = c.get();
        engine = std::make_unique<engine::Engine>(
            std::move(c), random ? std::move(random) : std::make_unique<engine::SeededRandomSource>(7));
    }

    // Registers `build` as scene `index` (and loads it now when `load`).
    void scene(int index, std::function<void(engine::Scene&)> build, bool load = true) {
        engine->registerScene(index, std::move(build));
        if (load) engine->loadSceneNow(index);
    }

    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            clock->advance(kFrame);
            engine->frame();
        }
    }
    void seconds(double s) { frames(static_cast<int>(s / kFrame + 0.5)); }

    engine::Scene& current() { return engine->scene(); }

    engine::ManualClock* clock = nullptr;
    std::unique_ptr<engine::Engine> engine;
};

}  // namespace testing_support
