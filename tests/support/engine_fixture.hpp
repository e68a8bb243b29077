// A small engine for tests: a manual clock, scenes the test builds, the engine
// systems it installs, and frames at 60 per second. Each test folder's fixture
// builds on this one and adds only its own scene helpers.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include "engine/core/clock.hpp"
#include "engine/core/engine.hpp"
#include "tests/support/log_capture.hpp"

namespace testing_support {

class EngineFixture {
public:
    static constexpr double kFrame = 1.0 / 60.0;

    // Captured: every log line of the fixture's life is kept in log(), the
    // lines logged while the engine goes included.
    enum class Log { Shown, Captured };

    explicit EngineFixture(std::unique_ptr<engine::RandomSource> random = nullptr)
        : EngineFixture(Log::Shown, std::move(random)) {}

    explicit EngineFixture(Log log, std::unique_ptr<engine::RandomSource> random = nullptr) {
        if (log == Log::Captured) capture_.emplace();
        auto c = std::make_unique<engine::ManualClock>();
        clock = c.get();
        engine = std::make_unique<engine::Engine>(
            std::move(c), random ? std::move(random) : std::make_unique<engine::SeededRandomSource>(7));
    }

    // The engine goes first, whatever the members' order: its scene's teardown
    // may still log, and the capture must hear it.
    ~EngineFixture() {
        engine.reset();
        clock = nullptr;
    }
    EngineFixture(const EngineFixture&) = delete;
    EngineFixture& operator=(const EngineFixture&) = delete;

    // Installs a system on this engine, as the app does at start-up.
    template <class System, class... Args>
    System& install(Args&&... args) {
        return System::install(*engine, std::forward<Args>(args)...);
    }

    // Registers `build` as scene `index` (and loads it now when `load`).
    void scene(int index, engine::SceneBuilder build, bool load = true) {
        engine->registerScene(index, std::move(build));
        if (load) engine->loadSceneNow(index);
    }
    // Builds scene `index` with `build` and loads it now.
    void load(engine::SceneBuilder build, int index = 0) { scene(index, std::move(build)); }

    // One frame, `dt` seconds of real time after the last, as the window's loop does.
    void frame(double dt = kFrame) {
        clock->advance(dt);
        engine->frame();
    }
    void frames(int n, double dt = kFrame) {
        for (int i = 0; i < n; ++i) frame(dt);
    }
    void seconds(double s) { frames(static_cast<int>(s / kFrame + 0.5)); }
    // Frames until `done` holds after one, at most `limit`; the number run, or -1.
    int framesUntil(const std::function<bool()>& done, int limit) {
        for (int i = 1; i <= limit; ++i) {
            frame();
            if (done()) return i;
        }
        return -1;
    }

    engine::Scene& current() { return engine->scene(); }

    // Only for a fixture made with Log::Captured.
    LogCapture& log() { return capture_.value(); }

    engine::ManualClock* clock = nullptr;
    std::unique_ptr<engine::Engine> engine;

private:
    std::optional<LogCapture> capture_;
};

}  // namespace testing_support
