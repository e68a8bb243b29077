/*
 * Covers how long tweens and their manager live in relation to scenes and engines. The first group
 * uses the tween fixture, where a manager is already installed. The other tests build bare engines
 * by hand, so they can check what happens before a manager exists and after its engine has gone.
 */
#include "engine/tween/tween_manager.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/tween/tween.hpp"
#include "tests/engine/tween/tween_fixture.hpp"
#include "tests/support/engine_fixture.hpp"
#include "tests/support/log_capture.hpp"

namespace {

using engine::TweenHandle;
using engine::Vec3;
using tween_test::TweenFixture;

using TweenLifetime = TweenFixture;

TEST_F(TweenLifetime, UnloadingTheSceneKillsEveryTween) {
    auto& o = makeObject();
    int completed = 0;
    TweenHandle t = engine::tweenMove(o.transform(), {10, 0, 0}, 1.0f).onComplete([&] { ++completed; });
    // An interval has no target object, so this sequence shows that unloading also ends what is
    // bound to nothing. The later 120 frames are twice either duration, enough to expose a
    // survivor.
    engine::Sequence s = engine::Sequence::create().appendInterval(1.0f).onComplete([&] { ++completed; });
    runFrames(10);
    engine->loadSceneNow(0);
    EXPECT_FALSE(t.isActive());
    EXPECT_FALSE(s.isActive());
    EXPECT_EQ(tweens->activeCount(), 0u);
    runFrames(120);
    EXPECT_EQ(completed, 0);
}

TEST_F(TweenLifetime, InstallingTwiceGivesTheSameManager) {
    EXPECT_EQ(&engine::TweenManager::install(*engine), tweens);
    EXPECT_EQ(&engine::TweenManager::current(), tweens);
    EXPECT_EQ(engine->findSystem<engine::TweenManager>(), tweens);
}

// Without the tween fixture: an engine nobody installed a manager on.
using Bare = testing_support::EngineFixture;

// Creating a tween is enough to install the manager, and that same tween must play: 0.1 s is six
// frames.
TEST(TweenInstall, TheFirstTweenInstallsAManagerOnTheCurrentEngine) {
    Bare e;
    e.load([](engine::Scene&) {});
    EXPECT_EQ(engine::TweenManager::find(), nullptr);
    auto& o = e.current().createObject("o");
    engine::tweenMove(o.transform(), {1, 0, 0}, 0.1f);
    EXPECT_NE(engine::TweenManager::find(), nullptr);
    e.frames(6);
    EXPECT_EQ(o.transform().position(), Vec3(1, 0, 0));
}

TEST(TweenInstall, HandlesAndTheManagerOutliveTheirEngineSafely) {
    // Declared outside the block so that the handle is still there once the engine and its manager
    // are destroyed.
    TweenHandle leftover;
    int completed = 0;
    {
        Bare e;
        e.load([](engine::Scene&) {});
        e.install<engine::TweenManager>();
        auto& o = e.current().createObject("o");
        leftover = engine::tweenMove(o.transform(), {1, 0, 0}, 1.0f).onComplete([&] { ++completed; });
        e.frames(3);
    }
    {
        testing_support::LogCapture log;
        // Asking for completion would run onComplete if the tween could still be reached; the zero
        // checked at the end shows that it was not.
        leftover.kill(true);
        leftover.restart();
        EXPECT_FALSE(leftover.isActive());
        EXPECT_EQ(engine::killTweensOf({}), 0);
        EXPECT_FALSE(engine::Sequence::create().isActive());
        EXPECT_EQ(log.lines.size(), 1u);  // only for the sequence nobody could make
    }
    // A new engine gets a fresh manager; the old handle names nothing in it.
    Bare e;
    e.load([](engine::Scene&) {});
    auto& fresh = e.install<engine::TweenManager>();
    EXPECT_EQ(fresh.activeCount(), 0u);
    // Checked with a new manager in place, since a stale handle must not match anything there.
    EXPECT_FALSE(leftover.isActive());
    EXPECT_EQ(completed, 0);
}

}  // namespace
