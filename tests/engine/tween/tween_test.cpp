/*
 * Drives single tweens through their life and checks the target's values, the callback counts and
 * the state of the handle. Each test makes an object, starts a tween, runs a known number of 1/60
 * s frames and compares with the value expected at that time. A tween reads its start value and
 * begins to move at a stage inside a frame, not when it is created, and much of the file depends
 * on that. Later groups cover loops, control through handles, time scale, destroyed targets,
 * callbacks that change tweens while they run, and bad input.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/core/time.hpp"
#include "tests/engine/tween/tween_fixture.hpp"

namespace {

using engine::Ease;
using engine::LoopType;
using engine::TweenHandle;
using engine::Vec3;
using tween_test::TweenFixture;

// ---- playing ------------------------------------------------------------------

using TweenPlayback = TweenFixture;

// Frame 60 is exactly 1 s, so the end value and the callback both fall on that frame. The ten
// extra frames would reveal a second completion.
TEST_F(TweenPlayback, MovesToTheEndOverItsDurationThenCompletesOnce) {
    auto& o = makeObject();
    int completed = 0;
    TweenHandle h =
        engine::tweenMove(o.transform(), {10, 0, 0}, 1.0f).setEase(Ease::Linear).onComplete([&] { ++completed; });
    runFrames(30);
    EXPECT_NEAR(x(o), 5.0f, 1e-4f);
    EXPECT_EQ(completed, 0);
    EXPECT_TRUE(h.isPlaying());
    runFrames(30);
    EXPECT_EQ(o.transform().position(), Vec3(10, 0, 0));
    EXPECT_EQ(completed, 1);
    // Finished tweens are killed: the handle goes dead and the manager lets go.
    EXPECT_FALSE(h.isActive());
    EXPECT_EQ(tweens->activeCount(), 0u);
    runFrames(10);
    EXPECT_EQ(completed, 1);
}

TEST_F(TweenPlayback, DefaultEaseIsOutQuad) {
    auto& o = makeObject();
    engine::tweenMove(o.transform(), {10, 0, 0}, 1.0f);
    runFrames(30);
    // OutQuad at half time is three quarters of the way.
    EXPECT_NEAR(x(o), 7.5f, 1e-4f);
}

// From 4 to 10, half way is 7. A start value taken at creation would be 0 and give 5.
TEST_F(TweenPlayback, StartValueIsReadWhenPlayingStartsNotWhenMade) {
    auto& o = makeObject();
    engine::tweenMove(o.transform(), {10, 0, 0}, 1.0f).setEase(Ease::Linear);
    // Moved after the tween was made but before its first stage.
    o.transform().setPosition({4, 0, 0});
    runFrames(30);
    EXPECT_NEAR(x(o), 7.0f, 1e-4f);
}

// The delay lasts 30 frames. On the 30th the tween starts with no time played, so x is still the 2
// it has just read. Fifteen frames later it is half way: 2 + 8 * 0.5 = 6.
TEST_F(TweenPlayback, DelayWaitsThenStartsFromTheValueAtThatMoment) {
    auto& o = makeObject();
    int started = 0;
    engine::tweenMove(o.transform(), {10, 0, 0}, 0.5f).setEase(Ease::Linear).setDelay(0.5f).onStart([&] { ++started; });
    runFrames(15);
    EXPECT_EQ(started, 0);
    o.transform().setPosition({2, 0, 0});  // during the delay
    runFrames(15);
    EXPECT_EQ(started, 1);
    EXPECT_NEAR(x(o), 2.0f, 1e-4f);
    runFrames(15);
    EXPECT_NEAR(x(o), 6.0f, 1e-4f);
    EXPECT_EQ(started, 1);
}

// Creating a tween must not touch its target or run callbacks, so the caller can still chain
// settings onto it.
TEST_F(TweenPlayback, StartsOnlyAtTheNextTweenStage) {
    auto& o = makeObject();
    int started = 0;
    engine::tweenMove(o.transform(), {10, 0, 0}, 1.0f).onStart([&] { ++started; });
    EXPECT_EQ(x(o), 0.0f);
    EXPECT_EQ(started, 0);
    runFrames(1);
    EXPECT_EQ(started, 1);
    EXPECT_GT(x(o), 0.0f);
}

// With no duration there is no fraction to work out, so the first stage goes straight to the end
// and completes.
TEST_F(TweenPlayback, ZeroDurationJumpsToTheEndAtItsFirstStage) {
    auto& o = makeObject();
    int completed = 0;
    engine::tweenMove(o.transform(), {3, 0, 0}, 0.0f).onComplete([&] { ++completed; });
    runFrames(1);
    EXPECT_EQ(o.transform().position(), Vec3(3, 0, 0));
    EXPECT_EQ(completed, 1);
    runFrames(3);
    EXPECT_EQ(completed, 1);
}

// ---- loops -------------------------------------------------------------------------

using TweenLoops = TweenFixture;

// The parity of the count decides the end: 2 and 4 loops finish on a return at 1, 3 loops finish
// going out at 9.
TEST_F(TweenLoops, YoyoEndsAtTheStartAfterAnEvenNumberOfLoops) {
    struct Case {
        int loops;
        float endX;
    };
    for (const Case c : {Case{2, 1.0f}, Case{4, 1.0f}, Case{3, 9.0f}}) {
        SCOPED_TRACE(c.loops);
        auto& o = makeObject("yoyo", {1, 0, 0});
        int completed = 0;
        engine::tweenMove(o.transform(), {9, 0, 0}, 0.5f)
            .setEase(Ease::Linear)
            .setLoops(c.loops, LoopType::Yoyo)
            .onComplete([&] { ++completed; });
        runFrames(15);
        EXPECT_NEAR(x(o), 5.0f, 1e-4f);  // half way out
        runFrames(30);
        EXPECT_NEAR(x(o), 5.0f, 1e-4f);  // half way back
        // Brings the total to 30 frames per loop: for 3 loops, 15 + 30 + 45 = 90.
        runFrames(30 * (c.loops - 1) - 15);
        EXPECT_FLOAT_EQ(x(o), c.endX);
        EXPECT_EQ(completed, 1);
        runFrames(30);
        EXPECT_FLOAT_EQ(x(o), c.endX);
        EXPECT_EQ(completed, 1);
    }
}

// Frame 36 is 0.6 s, so the second loop is 0.1 / 0.5 = 20% done and x is 2. onComplete waits for
// the third loop to end at frame 90.
TEST_F(TweenLoops, RestartLoopsJumpBackToTheStartValue) {
    auto& o = makeObject();
    int completed = 0;
    engine::tweenMove(o.transform(), {10, 0, 0}, 0.5f).setEase(Ease::Linear).setLoops(3).onComplete([&] {
        ++completed;
    });
    runFrames(36);  // 0.1 s into the second loop
    EXPECT_NEAR(x(o), 2.0f, 1e-4f);
    EXPECT_EQ(completed, 0);
    runFrames(54);
    EXPECT_FLOAT_EQ(x(o), 10.0f);
    EXPECT_EQ(completed, 1);
}

TEST_F(TweenLoops, EndlessLoopsNeverCompleteUntilAskedTo) {
    auto& o = makeObject();
    int completed = 0;
    TweenHandle h = engine::tweenMove(o.transform(), {10, 0, 0}, 0.5f)
                        .setEase(Ease::Linear)
                        .setLoops(-1, LoopType::Yoyo)
                        .onComplete([&] { ++completed; });
    // 615 frames are 20.5 loops of 30 frames. After 20 full loops x is back at 0, so the 21st is
    // going out and stands at 5.
    runFrames(600 + 15);  // 20 loops and a quarter
    EXPECT_EQ(completed, 0);
    EXPECT_TRUE(h.isPlaying());
    EXPECT_NEAR(x(o), 5.0f, 1e-3f);
    // Finishing an endless loop finishes the loop it is in (an outward one here).
    h.complete();
    EXPECT_FLOAT_EQ(x(o), 10.0f);
    EXPECT_EQ(completed, 1);
    EXPECT_FALSE(h.isActive());
}

// ---- control ---------------------------------------------------------------------

using TweenControl = TweenFixture;

// The checks are repeated 60 frames later, past the tween's natural end, to show that a killed
// tween neither moves nor completes afterwards.
TEST_F(TweenControl, KillStopsWhereItIsOrJumpsToTheEndWhenCompleting) {
    struct Case {
        bool complete;
        float x;
        int completions;
    };
    for (const Case c : {Case{false, 5.0f, 0}, Case{true, 10.0f, 1}}) {
        SCOPED_TRACE(c.complete);
        auto& o = makeObject();
        int completed = 0;
        TweenHandle h =
            engine::tweenMove(o.transform(), {10, 0, 0}, 1.0f).setEase(Ease::Linear).onComplete([&] { ++completed; });
        runFrames(30);
        h.kill(c.complete);
        EXPECT_NEAR(x(o), c.x, 1e-4f);
        EXPECT_EQ(completed, c.completions);
        EXPECT_FALSE(h.isActive());
        runFrames(60);
        EXPECT_NEAR(x(o), c.x, 1e-4f);
        EXPECT_EQ(completed, c.completions);
    }
}

// Rewinding keeps the tween alive but paused, with its recorded start written back. Playing then
// takes the whole 60 frames to reach the end, exactly as a first run would.
TEST_F(TweenControl, RewindPutsTheStartValueBackAndPauses) {
    auto& o = makeObject("door", {1, 2, 3});
    TweenHandle h = engine::tweenMove(o.transform(), {10, 0, 0}, 1.0f);
    runFrames(20);
    h.rewind();
    EXPECT_EQ(o.transform().position(), Vec3(1, 2, 3));
    EXPECT_FALSE(h.isPlaying());
    EXPECT_TRUE(h.isActive());
    runFrames(20);
    EXPECT_EQ(o.transform().position(), Vec3(1, 2, 3));
    h.play();
    runFrames(60);
    EXPECT_EQ(o.transform().position(), Vec3(10, 0, 0));
}

// x stands at 7.5 when the restart comes. The original start, 0, is used again, so half way is 5;
// reading the start afresh would make it 8.75.
TEST_F(TweenControl, RestartPlaysAgainFromTheSameStartAndRunsOnStartAgain) {
    auto& o = makeObject();
    int started = 0;
    TweenHandle h =
        engine::tweenMove(o.transform(), {10, 0, 0}, 1.0f).setEase(Ease::Linear).onStart([&] { ++started; });
    runFrames(45);
    h.restart();
    EXPECT_FLOAT_EQ(x(o), 0.0f);
    runFrames(30);
    EXPECT_NEAR(x(o), 5.0f, 1e-4f);
    EXPECT_EQ(started, 2);
}

// The restart comes after 20 of the 30 delay frames. If those 20 still counted, the tween would
// start 10 frames later; it must wait for a full 30.
TEST_F(TweenControl, RewindDuringTheDelayWaitsTheWholeDelayAgain) {
    auto& o = makeObject();
    int started = 0;
    TweenHandle h = engine::tweenMove(o.transform(), {10, 0, 0}, 1.0f).setDelay(0.5f).onStart([&] { ++started; });
    runFrames(20);
    h.restart();
    runFrames(20);
    EXPECT_EQ(started, 0);
    EXPECT_EQ(x(o), 0.0f);
    runFrames(10);
    EXPECT_EQ(started, 1);
}

// Time spent paused is not caught up: after resuming, 15 frames add 0.25 s and x goes from 5 to
// 7.5.
TEST_F(TweenControl, PauseHoldsAndPlayResumesFromThere) {
    auto& o = makeObject();
    TweenHandle h = engine::tweenMove(o.transform(), {10, 0, 0}, 1.0f).setEase(Ease::Linear);
    runFrames(30);
    h.pause();
    runFrames(30);
    EXPECT_NEAR(x(o), 5.0f, 1e-4f);
    h.play();
    runFrames(15);
    EXPECT_NEAR(x(o), 7.5f, 1e-4f);
}

TEST_F(TweenControl, KeptAliveAfterCompletingItCanBeRestarted) {
    auto& o = makeObject();
    int completed = 0;
    // Turning auto-kill off leaves the tween active but not playing after frame 30, so the handle
    // still works.
    TweenHandle h =
        engine::tweenMove(o.transform(), {10, 0, 0}, 0.5f).setEase(Ease::Linear).setAutoKill(false).onComplete([&] {
            ++completed;
        });
    runFrames(40);
    EXPECT_TRUE(h.isActive());
    EXPECT_FALSE(h.isPlaying());
    EXPECT_EQ(completed, 1);
    h.play();  // a completed tween stays at its end
    runFrames(5);
    EXPECT_FLOAT_EQ(x(o), 10.0f);
    // Unlike play, restart goes back to the start value, and onComplete can run again.
    h.restart();
    runFrames(15);
    EXPECT_NEAR(x(o), 5.0f, 1e-4f);
    runFrames(15);
    EXPECT_EQ(completed, 2);
}

TEST_F(TweenControl, OperationsOnADeadHandleDoNothing) {
    auto& o = makeObject();
    TweenHandle h = engine::tweenMove(o.transform(), {10, 0, 0}, 0.1f);
    runFrames(10);
    ASSERT_FALSE(h.isActive());
    // Moves the object off the tween's path, so a write by any of the calls below would show.
    o.transform().setPosition({-1, 0, 0});
    // Covers both kinds of dead handle: one whose tween has finished and one that never had a
    // tween.
    for (TweenHandle dead : {h, TweenHandle()}) {
        dead.setEase(Ease::InBack).setDelay(1).setLoops(3).onComplete([] { FAIL(); });
        dead.play();
        dead.restart();
        dead.rewind();
        dead.complete();
        dead.kill(true);
        EXPECT_FALSE(dead.isActive());
        EXPECT_FALSE(dead.isPlaying());
        EXPECT_EQ(dead.elapsed(), 0.0f);
    }
    runFrames(10);
    EXPECT_EQ(o.transform().position(), Vec3(-1, 0, 0));
}

// ---- time -----------------------------------------------------------------------------

using TweenTime = TweenFixture;

TEST_F(TweenTime, TimeScaleZeroFreezesTweens) {
    auto& o = makeObject();
    int completed = 0;
    engine::tweenMove(o.transform(), {10, 0, 0}, 1.0f).setEase(Ease::Linear).onComplete([&] { ++completed; });
    runFrames(30);
    engine::Time::setTimeScale(0);
    runFrames(120);
    EXPECT_NEAR(x(o), 5.0f, 1e-4f);
    EXPECT_EQ(completed, 0);
    engine::Time::setTimeScale(1);
    runFrames(30);
    EXPECT_FLOAT_EQ(x(o), 10.0f);
    EXPECT_EQ(completed, 1);
}

// 60 frames at half speed add up to 0.5 s of game time, half of the duration.
TEST_F(TweenTime, HalfTimeScaleTakesTwiceAsLong) {
    auto& o = makeObject();
    engine::tweenMove(o.transform(), {10, 0, 0}, 1.0f).setEase(Ease::Linear);
    engine::Time::setTimeScale(0.5);
    runFrames(60);
    EXPECT_NEAR(x(o), 5.0f, 1e-4f);
}

// ---- targets -----------------------------------------------------------------------------

using TweenTargets = TweenFixture;

// The handle to the object is kept so that isTweening can be asked about a target that no longer
// exists. onUpdate runs once per frame, and its count must stay at 10 after the destroy.
TEST_F(TweenTargets, DestroyingTheTargetStopsItsTweenWithoutCallbacks) {
    auto& o = makeObject();
    engine::Handle<engine::GameObject> target(o);
    int updates = 0;
    int completed = 0;
    TweenHandle h = engine::tweenMove(o.transform(), {10, 0, 0}, 1.0f).onUpdate([&] { ++updates; }).onComplete([&] {
        ++completed;
    });
    runFrames(10);
    ASSERT_EQ(updates, 10);
    engine::destroy(o);
    runFrames(80);
    EXPECT_FALSE(target);
    EXPECT_EQ(updates, 10);
    EXPECT_EQ(completed, 0);
    EXPECT_FALSE(h.isActive());
    EXPECT_FALSE(engine::isTweening(target));
}

TEST_F(TweenTargets, TargetDestroyedByAnotherTweensCallbackDuringTheStage) {
    auto& doomed = makeObject("doomed");
    auto& other = makeObject("other");
    int doomedUpdates = 0;
    // Made first, so it is advanced first in the stage.
    engine::tweenMove(other.transform(), {1, 0, 0}, 1.0f).onUpdate([&] {
        // This runs during frame 5, before the doomed object's tween has had its turn. That tween
        // must be skipped in the same stage, which leaves its count at 4 and not 5.
        if (engine::Time::frameCount() == 5) engine::destroy(doomed);
    });
    engine::tweenMove(doomed.transform(), {1, 0, 0}, 1.0f).onUpdate([&] { ++doomedUpdates; });
    // Its own onComplete destroys its own target.
    auto& self = makeObject("self");
    // Finishes on frame 3. The tween has to survive losing its target while its own callback is
    // still running.
    engine::tweenMove(self.transform(), {1, 0, 0}, 0.05f).onComplete([&] { engine::destroy(self); });
    runFrames(30);
    EXPECT_EQ(doomedUpdates, 4);
    // 30 frames are half of its duration, where the default OutQuad gives 0.75.
    EXPECT_NEAR(x(other), 1.0f - 0.25f, 0.05f);  // unaffected, still going
}

// The return value counts the tweens that were stopped: the move and the scale of a. Passing true
// completes them, so both end values are written and the move's onComplete runs. The tween on b
// plays on to 7.5 at frame 45.
TEST_F(TweenTargets, KillTweensOfStopsThatObjectsTweensOnly) {
    auto& a = makeObject("a");
    auto& b = makeObject("b");
    int completedA = 0;
    engine::tweenMove(a.transform(), {10, 0, 0}, 1.0f).setEase(Ease::Linear).onComplete([&] { ++completedA; });
    engine::tweenScale(a.transform(), 2.0f, 1.0f).setEase(Ease::Linear);
    engine::tweenMove(b.transform(), {10, 0, 0}, 1.0f).setEase(Ease::Linear);
    runFrames(30);
    EXPECT_TRUE(engine::isTweening(a));
    EXPECT_EQ(engine::killTweensOf(a, true), 2);
    EXPECT_FALSE(engine::isTweening(a));
    EXPECT_TRUE(engine::isTweening(b));
    EXPECT_FLOAT_EQ(x(a), 10.0f);
    EXPECT_EQ(a.transform().localScale(), Vec3(2));
    EXPECT_EQ(completedA, 1);
    runFrames(15);
    EXPECT_NEAR(x(b), 7.5f, 1e-4f);
    EXPECT_EQ(engine::killTweensOf(a), 0);
}

// Both properties of a return to their own start values, while b keeps moving.
TEST_F(TweenTargets, RewindTweensOfRestoresThatObjectsStartValues) {
    auto& a = makeObject("a", {1, 0, 0});
    auto& b = makeObject("b", {1, 0, 0});
    engine::tweenMove(a.transform(), {10, 0, 0}, 1.0f);
    engine::tweenScale(a.transform(), 3.0f, 1.0f);
    engine::tweenMove(b.transform(), {10, 0, 0}, 1.0f);
    runFrames(30);
    EXPECT_EQ(engine::rewindTweensOf(a), 2);
    EXPECT_EQ(a.transform().position(), Vec3(1, 0, 0));
    EXPECT_EQ(a.transform().localScale(), Vec3(1));
    EXPECT_GT(x(b), 1.0f);
    // Rewound tweens are paused, not killed.
    EXPECT_TRUE(engine::isTweening(a));
    runFrames(10);
    EXPECT_EQ(a.transform().position(), Vec3(1, 0, 0));
}

// ---- callbacks ---------------------------------------------------------------------------

using TweenCallbacks = TweenFixture;

// Auto-kill is off, so it is the callback that ends the tween. Killing with completion from inside
// onComplete must not run onComplete again, or it would recurse; the second kill acts on a handle
// that is already dead.
TEST_F(TweenCallbacks, KillingItselfFromItsOwnOnCompleteIsSafe) {
    auto& o = makeObject();
    int completed = 0;
    TweenHandle h;
    h = engine::tweenMove(o.transform(), {1, 0, 0}, 0.1f).setAutoKill(false).onComplete([&] {
        ++completed;
        h.kill(true);
        h.kill();
    });
    runFrames(20);
    EXPECT_EQ(completed, 1);
    EXPECT_FALSE(h.isActive());
}

// The tween on a is made first, so its onStart runs before b is advanced in that stage. b must be
// dropped before its first write, hence the exact zero.
TEST_F(TweenCallbacks, KillingAnotherTweenFromACallbackStopsIt) {
    auto& a = makeObject("a");
    auto& b = makeObject("b");
    TweenHandle second;
    engine::tweenMove(a.transform(), {1, 0, 0}, 1.0f).onStart([&] { second.kill(); });
    second = engine::tweenMove(b.transform(), {1, 0, 0}, 1.0f);
    runFrames(10);
    EXPECT_EQ(x(b), 0.0f);
    EXPECT_FALSE(second.isActive());
    EXPECT_GT(x(a), 0.0f);
}

// A tween created during a stage is not advanced in that same stage, so it starts on frame 16 and
// reads 5 as its start. That frame already moves it by one step: after frame 23 it has played 8 of
// 15 frames, leaving 5 * 7 / 15, about 2.33.
TEST_F(TweenCallbacks, ATweenMadeInACallbackStartsAtTheNextStageFromWhereTheLastLeftOff) {
    auto& o = makeObject();
    int frameOfStart = -1;
    engine::tweenMove(o.transform(), {5, 0, 0}, 0.25f).onComplete([&] {
        engine::tweenMove(o.transform(), {0, 0, 0}, 0.25f).setEase(Ease::Linear).onStart([&] {
            frameOfStart = static_cast<int>(engine::Time::frameCount());
        });
    });
    runFrames(15);
    EXPECT_FLOAT_EQ(x(o), 5.0f);
    EXPECT_EQ(frameOfStart, -1);
    runFrames(1);
    EXPECT_EQ(frameOfStart, 16);
    runFrames(7);  // 8 of its 15 frames
    EXPECT_NEAR(x(o), 5.0f * 7.0f / 15.0f, 1e-4f);
}

// Auto-kill is on, yet a restart from onComplete must win over it. Three runs of six frames end at
// frame 18, and the third is killed because nothing restarts it.
TEST_F(TweenCallbacks, RestartingFromOnCompleteLoopsByHand) {
    auto& o = makeObject();
    int completed = 0;
    TweenHandle h;
    h = engine::tweenMove(o.transform(), {1, 0, 0}, 0.1f).onComplete([&] {
        if (++completed < 3) h.restart();
    });
    runFrames(60);
    EXPECT_EQ(completed, 3);
    EXPECT_FALSE(h.isActive());
}

TEST_F(TweenCallbacks, ACallbackCanReplaceItselfWhileRunning) {
    auto& o = makeObject();
    std::vector<std::string> log;
    TweenHandle h;
    const std::string first = "first pass, a name long enough to live on the heap";
    h = engine::tweenMove(o.transform(), {1, 0, 0}, 0.1f).setAutoKill(false);
    // Replacing the callback from within must not destroy the closure that is running, because its
    // captured string is read after the replacement. The new callback is used when the restarted
    // run completes, about six frames later.
    h.onComplete([&log, &h, first] {
        h.onComplete([&log] { log.push_back("second pass"); });
        h.restart();
        log.push_back(first);  // its captures must still be alive here
    });
    runFrames(20);
    EXPECT_EQ(log, (std::vector<std::string>{first, "second pass"}));
}

// Completing inside onStart jumps to the end in the middle of a stage. The rest of that stage must
// not update or complete the tween again, so each count stays at 1.
TEST_F(TweenCallbacks, CompletingFromOnStartRunsOnCompleteOnce) {
    auto& o = makeObject();
    int completed = 0;
    int updates = 0;
    TweenHandle h;
    h = engine::tweenMove(o.transform(), {4, 0, 0}, 1.0f)
            .onStart([&] { h.complete(); })
            .onUpdate([&] { ++updates; })
            .onComplete([&] { ++completed; });
    runFrames(5);
    EXPECT_FLOAT_EQ(x(o), 4.0f);
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(updates, 1);
}

// The exception must not leave the stage. It costs one log line with its text in it, and the tween
// still completes on schedule.
TEST_F(TweenCallbacks, AThrowingCallbackIsLoggedAndTheTweenGoesOn) {
    auto& o = makeObject();
    int completed = 0;
    engine::tweenMove(o.transform(), {1, 0, 0}, 0.1f).onStart([] { throw std::runtime_error("boom"); }).onComplete([&] {
        ++completed;
    });
    runFrames(10);
    EXPECT_EQ(completed, 1);
    ASSERT_EQ(debugLines.size(), 1u);
    EXPECT_NE(debugLines[0].find("boom"), std::string::npos);
}

// ---- shortcuts ------------------------------------------------------------------------------

using TweenShortcuts = TweenFixture;

// The short way covers 20°, from 350° up through 0° to 10°. After 45 frames it has turned 15°,
// which is 5° past the wrap.
TEST_F(TweenShortcuts, RotateTurnsTheShortWayRound) {
    auto& o = makeObject();
    o.transform().setEulerAngles({0, 350, 0});
    engine::tweenRotate(o.transform(), Vec3(0, 10, 0), 1.0f).setEase(Ease::Linear);
    runFrames(30);
    // Half way from 350° to 10° is 0°, facing +Z, not 180°.
    const Vec3 f = o.transform().forward();
    EXPECT_NEAR(f.x, 0.0f, 1e-4f);
    EXPECT_NEAR(f.z, 1.0f, 1e-4f);
    runFrames(15);
    EXPECT_NEAR(o.transform().eulerAngles().y, 5.0f, 1e-2f);
    runFrames(15);
    EXPECT_NEAR(o.transform().eulerAngles().y, 10.0f, 1e-3f);
}

// The parent sits at x = 10 with scale 2. World x = 20 for a is local (20 - 10) / 2 = 5, and local
// x = 1 for b is world 10 + 2 * 1 = 12.
TEST_F(TweenShortcuts, WorldAndLocalVariantsUseTheirOwnSpace) {
    auto& parent = makeObject("parent", {10, 0, 0});
    parent.transform().setLocalScale(Vec3(2));
    auto& a = current().createObject("a", &parent.transform());
    auto& b = current().createObject("b", &parent.transform());
    engine::tweenMove(a.transform(), {20, 0, 0}, 0.1f);
    engine::tweenLocalMove(b.transform(), {1, 0, 0}, 0.1f);
    engine::tweenLocalRotate(b.transform(), Vec3(0, 90, 0), 0.1f);
    runFrames(6);
    EXPECT_NEAR(a.transform().position().x, 20.0f, 1e-4f);
    EXPECT_NEAR(a.transform().localPosition().x, 5.0f, 1e-4f);
    EXPECT_NEAR(b.transform().position().x, 12.0f, 1e-4f);
    EXPECT_NEAR(b.transform().localEulerAngles().y, 90.0f, 1e-3f);
}

TEST_F(TweenShortcuts, ScaleTakesAVectorOrOneFactor) {
    auto& o = makeObject();
    engine::tweenScale(o.transform(), 3.0f, 0.1f);
    runFrames(6);
    EXPECT_EQ(o.transform().localScale(), Vec3(3));
    // The first tween is over by now, so this one starts from a scale of 3 and does not compete
    // with it.
    engine::tweenScale(o.transform(), Vec3(1, 2, 4), 0.1f);
    runFrames(6);
    EXPECT_EQ(o.transform().localScale(), Vec3(1, 2, 4));
}

TEST_F(TweenShortcuts, TweenValueDrivesAnyValueThroughItsSetter) {
    auto& lamp = makeObject("lamp");
    engine::Vec4 colour(1, 0, 0, 1);
    float volume = 1.0f;
    // Binding to the lamp only sets the lifetime: the getter and setter work on a local variable,
    // not on the object. Destroying the lamp freezes the colour half way, while the unbound volume
    // goes on to 0.
    engine::tweenValue<engine::Vec4>(
        lamp, [&] { return colour; }, [&](const engine::Vec4& c) { colour = c; }, engine::Vec4(0, 0, 1, 0), 1.0f)
        .setEase(Ease::Linear);
    // Bound to nothing: runs on its own, however objects come and go.
    engine::tweenValue(
        {}, [&] { return volume; }, [&](const float& v) { volume = v; }, 0.0f, 1.0f)
        .setEase(Ease::Linear);
    runFrames(30);
    EXPECT_NEAR(colour.r, 0.5f, 1e-4f);
    EXPECT_NEAR(colour.b, 0.5f, 1e-4f);
    EXPECT_NEAR(volume, 0.5f, 1e-4f);
    engine::destroy(lamp);
    runFrames(30);
    EXPECT_NEAR(colour.r, 0.5f, 1e-3f);  // stopped with its object
    EXPECT_FLOAT_EQ(volume, 0.0f);
}

// ---- bad input ----------------------------------------------------------------------------

using TweenBadInput = TweenFixture;

TEST_F(TweenBadInput, BadDurationsPlayAsZeroWithOneDebugLine) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    for (float duration : {-1.0f, nan, inf}) {
        SCOPED_TRACE(duration);
        // Cleared for each duration, so the count of one below belongs to this case alone.
        debugLines.clear();
        auto& o = makeObject();
        int completed = 0;
        engine::tweenMove(o.transform(), {2, 0, 0}, duration).onComplete([&] { ++completed; });
        runFrames(1);
        EXPECT_EQ(o.transform().position(), Vec3(2, 0, 0));
        EXPECT_EQ(completed, 1);
        EXPECT_EQ(debugLines.size(), 1u);
    }
}

// The end value is not usable, so the position is left alone for all 30 frames, but code waiting
// on onComplete still hears at 0.5 s. The message comes once, not once per frame.
TEST_F(TweenBadInput, ANonFiniteEndLeavesTheValueButKeepsTheTiming) {
    auto& o = makeObject("o", {1, 0, 0});
    int completed = 0;
    engine::tweenMove(o.transform(), {std::numeric_limits<float>::quiet_NaN(), 0, 0}, 0.5f).onComplete([&] {
        ++completed;
    });
    runFrames(29);
    EXPECT_EQ(completed, 0);
    runFrames(1);
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(o.transform().position(), Vec3(1, 0, 0));
    EXPECT_EQ(debugLines.size(), 1u);
}

TEST_F(TweenBadInput, NoTweenForADeadTargetOrAMissingSetter) {
    auto& o = makeObject();
    // Taken while the object is alive, then left pointing at a destroyed one, which differs from
    // the empty handle used below for "bound to nothing".
    engine::Handle<engine::GameObject> stale(o);
    engine::destroy(o);
    runFrames(1);
    float value = 0;
    const TweenHandle forDead = engine::tweenValue<float>(
        stale, [&] { return value; }, [&](const float& v) { value = v; }, 1.0f, 0.1f);
    const TweenHandle noSetter = engine::tweenValue<float>(
        {}, [&] { return value; }, nullptr, 1.0f, 0.1f);
    EXPECT_FALSE(forDead.isActive());
    EXPECT_FALSE(noSetter.isActive());
    // One line for each refused tween. Both handles are dead from the start, so the value must
    // stay at 0.
    EXPECT_EQ(debugLines.size(), 2u);
    runFrames(10);
    EXPECT_EQ(value, 0.0f);
}

TEST_F(TweenBadInput, BadDelayAndLoopCountsAreMadeSafe) {
    auto& o = makeObject();
    int completed = 0;
    engine::tweenMove(o.transform(), {1, 0, 0}, 0.1f).setDelay(-3).setLoops(-7).onComplete([&] { ++completed; });
    // Both settings report at once, before any frame has run. A count of -1 is accepted elsewhere
    // as endless, but -7 is not.
    EXPECT_EQ(debugLines.size(), 2u);
    runFrames(6);  // no delay, one loop
    EXPECT_EQ(completed, 1);
}

TEST_F(TweenBadInput, NonFiniteGameTimeHoldsTweensWithOneDebugLine) {
    auto& o = makeObject();
    engine::tweenMove(o.transform(), {10, 0, 0}, 1.0f).setEase(Ease::Linear);
    runFrames(30);
    // Calls the stage directly, past the engine's clock. A NaN added to the elapsed time would
    // stay there for good, so each bad step has to be dropped whole.
    for (int i = 0; i < 5; ++i) tweens->onAfterRoutines(std::numeric_limits<double>::quiet_NaN());
    // A negative step must not play the tween backwards. It shares the single log line with the
    // five NaN steps.
    tweens->onAfterRoutines(-1.0);
    EXPECT_NEAR(x(o), 5.0f, 1e-4f);
    EXPECT_EQ(debugLines.size(), 1u);
    // Exactly the 30 frames that were left, so reaching 10 shows that the bad steps changed no
    // timing.
    runFrames(30);
    EXPECT_FLOAT_EQ(x(o), 10.0f);
}

}  // namespace
