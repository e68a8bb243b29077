#include "engine/tween/tween_manager.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/clock.hpp"
#include "engine/core/debug.hpp"
#include "engine/tween/tween.hpp"
#include "tests/engine/tween/tween_fixture.hpp"

namespace {

using engine::TweenHandle;
using engine::Vec3;
using tween_test::TweenFixture;

using TweenLifetime = TweenFixture;

TEST_F(TweenLifetime, UnloadingTheSceneKillsEveryTween) {
    auto& o = makeObject();
    int completed = 0;
    TweenHandle t = engine::tweenMove(o.transform(), {10, 0, 0}, 1.0f).onComplete([&] { ++completed; });
    engine::Sequence s = engine::Sequence::create().appendInterval(1.0f).onComplete([&] { ++completed; });
    runFrames(10);
    runtime.loadSceneNow(0);
    EXPECT_FALSE(t.isActive());
    EXPECT_FALSE(s.isActive());
    EXPECT_EQ(tweens->activeCount(), 0u);
    runFrames(120);
    EXPECT_EQ(completed, 0);
}

TEST_F(TweenLifetime, InstallingTwiceGivesTheSameManager) {
    EXPECT_EQ(&engine::TweenManager::install(runtime), tweens);
    EXPECT_EQ(&engine::TweenManager::current(), tweens);
    EXPECT_EQ(runtime.findSystem<engine::TweenManager>(), tweens);
}

// Without the fixture: an engine nobody installed a manager on.
void runFrames(engine::ManualClock& clock, engine::Engine& e, int count) {
    for (int i = 0; i < count; ++i) {
        clock.advance(1.0 / 60.0);
        e.frame();
    }
}

TEST(TweenInstall, TheFirstTweenInstallsAManagerOnTheCurrentEngine) {
    auto* clock = new engine::ManualClock();
    engine::Engine e{std::unique_ptr<engine::Clock>(clock)};
    e.registerScene(0, [](engine::Scene&) {});
    e.loadSceneNow(0);
    EXPECT_EQ(engine::TweenManager::find(), nullptr);
    auto& o = e.scene().createObject("o");
    engine::tweenMove(o.transform(), {1, 0, 0}, 0.1f);
    EXPECT_NE(engine::TweenManager::find(), nullptr);
    runFrames(*clock, e, 6);
    EXPECT_EQ(o.transform().position(), Vec3(1, 0, 0));
}

TEST(TweenInstall, HandlesAndTheManagerOutliveTheirEngineSafely) {
    TweenHandle leftover;
    int completed = 0;
    {
        auto* clock = new engine::ManualClock();
        engine::Engine e{std::unique_ptr<engine::Clock>(clock)};
        e.registerScene(0, [](engine::Scene&) {});
        e.loadSceneNow(0);
        engine::TweenManager::install(e);
        auto& o = e.scene().createObject("o");
        leftover = engine::tweenMove(o.transform(), {1, 0, 0}, 1.0f).onComplete([&] { ++completed; });
        runFrames(*clock, e, 3);
    }
    std::vector<std::string> lines;
    auto previous = engine::Debug::setSink([&](engine::Debug::Level, const std::string& l) { lines.push_back(l); });
    leftover.kill(true);
    leftover.restart();
    EXPECT_FALSE(leftover.isActive());
    EXPECT_EQ(engine::killTweensOf({}), 0);
    EXPECT_FALSE(engine::Sequence::create().isActive());
    engine::Debug::setSink(std::move(previous));
    EXPECT_EQ(lines.size(), 1u);  // only for the sequence nobody could make
    // A new engine gets a fresh manager; the old handle names nothing in it.
    auto* clock = new engine::ManualClock();
    engine::Engine e{std::unique_ptr<engine::Clock>(clock)};
    e.registerScene(0, [](engine::Scene&) {});
    e.loadSceneNow(0);
    auto& fresh = engine::TweenManager::install(e);
    EXPECT_EQ(fresh.activeCount(), 0u);
    EXPECT_FALSE(leftover.isActive());
    EXPECT_EQ(completed, 0);
}

}  // namespace
