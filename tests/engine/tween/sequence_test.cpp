/*
 * Plays sequences frame by frame and checks where the moved objects are, and on which frame
 * callbacks run. Tests build a timeline from linear moves, intervals and callbacks, advance it
 * with the fixture's runFrames, then compare with positions worked out from the elapsed time.
 * Linear easing keeps that arithmetic simple: at 60 frames a second, 0.25 s is 15 frames. The
 * groups cover placing steps, adding to a sequence that is playing or finished, and controlling it
 * through rewind, restart, loops and kill. Callbacks capture test locals by reference, so those
 * locals must stay alive while frames run.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "engine/core/time.hpp"
#include "tests/engine/tween/tween_fixture.hpp"

namespace {

using engine::Ease;
using engine::LoopType;
using engine::Sequence;
using engine::TweenHandle;
using engine::Vec3;
using tween_test::TweenFixture;

// Narrowed to int so that it compares with the -1 the tests use for "has not happened yet".
int frameNow() { return static_cast<int>(engine::Time::frameCount()); }

// Sets the ease explicitly because a tween's default is OutQuad, which would break the
// proportional positions expected below. The move ends at y = z = 0.
TweenHandle linearMoveX(engine::GameObject& o, float toX, float seconds) {
    return engine::tweenMove(o.transform(), {toX, 0, 0}, seconds).setEase(Ease::Linear);
}

// ---- the timeline -----------------------------------------------------------------------

using SequenceTimeline = TweenFixture;

// The fixture alias gives this group its own suite name while sharing one fixture class. Both
// moves are built while x is 0, yet the second must run from 2 to 8: half way is 2 + 6 * 0.5 = 5.
// A start value read at build time would give 4 instead.
TEST_F(SequenceTimeline, EachStepStartsFromWhereTheStepsBeforeItLeftTheValue) {
    auto& o = makeObject();
    Sequence::create().append(linearMoveX(o, 2, 0.1f)).append(linearMoveX(o, 8, 0.6f));
    runFrames(6);
    EXPECT_NEAR(x(o), 2.0f, 1e-4f);
    runFrames(18);  // half of the second step
    EXPECT_NEAR(x(o), 5.0f, 1e-4f);
    runFrames(18);
    EXPECT_FLOAT_EQ(x(o), 8.0f);
}

TEST_F(SequenceTimeline, LeftoverTimeCarriesIntoTheNextStepSoNothingDrifts) {
    auto& o = makeObject();
    int completedOnFrame = -1;
    double completedAtTime = -1;
    // Frame 16 is at 0.2667 s, so 0.0167 s belongs to the second step and x is 10 + 10 * 0.0167 /
    // 0.25 = 10.67. Dropping that remainder at each boundary would push completion past frame 30.
    Sequence seq =
        Sequence::create().append(linearMoveX(o, 10, 0.25f)).append(linearMoveX(o, 20, 0.25f)).onComplete([&] {
            completedOnFrame = frameNow();
            completedAtTime = engine::Time::time();
        });
    runFrames(16);  // 1/60 s past the boundary at 0.25 s
    EXPECT_NEAR(x(o), 10.0f + 10.0f * (16.0f / 60.0f - 0.25f) / 0.25f, 1e-4f);
    runFrames(20);
    EXPECT_EQ(completedOnFrame, 30);
    EXPECT_NEAR(completedAtTime, 0.5, 1e-9);
    EXPECT_FLOAT_EQ(x(o), 20.0f);
    EXPECT_FALSE(seq.isActive());
}

TEST_F(SequenceTimeline, AppendJoinInsertAndIntervalsPlaceSteps) {
    // Every step's start and end frame (frames of 1/60 s), with and without an
    // interval prepended afterwards.
    for (const int shift : {0, 30}) {
        SCOPED_TRACE(shift);
        std::map<std::string, std::pair<int, int>> seen;
        // The name is captured by value because the callbacks run long after this lambda's
        // parameter is gone; the map is captured by reference and outlives the frames.
        auto step = [&](const std::string& name, float seconds) {
            auto& o = makeObject(name);
            return linearMoveX(o, 1, seconds)
                .onStart([&seen, name] { seen[name].first = frameNow(); })
                .onComplete([&seen, name] { seen[name].second = frameNow(); });
        };
        int callbackFrame = -1;
        int insertedCallbackFrame = -1;
        int completeFrame = -1;
        // Joined steps share the start of the step appended before them: b starts with a at 0, and
        // e starts with d at 0.5 s. Inserted items use absolute times, so c runs from 0.2 to 0.3 s
        // without moving d. The interval then takes the end from 0.75 to 1.0 s, where the appended
        // callback sits at frame 60.
        Sequence seq = Sequence::create()
                           .append(step("a", 0.5f))
                           .join(step("b", 0.25f))
                           .insert(0.2f, step("c", 0.1f))
                           .append(step("d", 0.25f))
                           .join(step("e", 0.1f))
                           .appendInterval(0.25f)
                           .appendCallback([&] { callbackFrame = frameNow(); })
                           .insertCallback(0.1f, [&] { insertedCallbackFrame = frameNow(); })
                           .onComplete([&] { completeFrame = frameNow(); });
        // Prepending moves everything already placed, inserted items included, by 0.5 s or 30
        // frames.
        if (shift) seq.prependInterval(0.5f);
        EXPECT_FLOAT_EQ(seq.duration(), shift ? 1.5f : 1.0f);
        // The second pass begins on a later frame count, so frames are measured from here rather
        // than from zero.
        const int start = frameNow();
        runFrames(100);
        auto rel = [&](int f) { return f - start; };
        const std::map<std::string, std::pair<int, int>> expected = {
            {"a", {1, 30}}, {"b", {1, 15}}, {"c", {12, 18}}, {"d", {30, 45}}, {"e", {30, 36}}};
        // A step at time 0 is first seen on frame 1, since nothing runs before the first advance.
        // With the interval in front, its time of 0.5 s falls exactly on frame 30, so it starts
        // there and not on frame 31.
        for (const auto& [name, frames] : expected) {
            SCOPED_TRACE(name);
            // A step starts at the first frame its time has been reached.
            EXPECT_EQ(rel(seen[name].first), shift && frames.first == 1 ? shift : frames.first + shift);
            EXPECT_EQ(rel(seen[name].second), frames.second + shift);
        }
        EXPECT_EQ(rel(callbackFrame), 60 + shift);
        EXPECT_EQ(rel(insertedCallbackFrame), 6 + shift);
        EXPECT_EQ(rel(completeFrame), 60 + shift);
    }
}

// A single 0.3 s frame is longer than the whole timeline, so every boundary is crossed in one
// advance. Events must still come out by timeline position, and in the order added where times are
// equal: at 0.05 s, s1 finishes, then cb1 runs, then s2 starts. The long step ends at 0.02 + 0.1 =
// 0.12 s, after s2 at 0.1 s and before cb2.
TEST_F(SequenceTimeline, OneLongFrameRunsEveryCallbackOnceInTimelineOrder) {
    std::vector<std::string> log;
    auto step = [&](const std::string& name) {
        auto& o = makeObject(name);
        return linearMoveX(o, 1, 0.05f)
            .onStart([&log, name] { log.push_back(name + " start"); })
            .onComplete([&log, name] { log.push_back(name + " done"); });
    };
    auto& longOne = makeObject("long");
    Sequence::create()
        .append(step("s1"))
        .appendCallback([&] { log.push_back("cb1"); })
        .append(step("s2"))
        // Starts during s1 and ends after s2.
        .insert(0.02f, linearMoveX(longOne, 1, 0.1f).onComplete([&] { log.push_back("long done"); }))
        .appendInterval(0.05f)
        .appendCallback([&] { log.push_back("cb2"); })
        .append(step("s3"))
        .onStart([&] { log.push_back("seq start"); })
        .onComplete([&] { log.push_back("seq done"); });
    runFrames(1, 0.3);
    const std::vector<std::string> expected = {"seq start", "s1 start", "s1 done",  "cb1",     "s2 start", "s2 done",
                                               "long done", "cb2",      "s3 start", "s3 done", "seq done"};
    EXPECT_EQ(log, expected);
    // More frames after the end must add nothing to the log.
    runFrames(10);
    EXPECT_EQ(log, expected);
    EXPECT_FLOAT_EQ(x(*current().find("s3")), 1.0f);
}

// The ease maps elapsed time to a timeline position, so it also moves callbacks and intervals. At
// 0.5 s InQuad gives 0.5² = 0.25, which is the callback's place; without the ease it would run at
// frame 15.
TEST_F(SequenceTimeline, ItsEaseWarpsTheWholeTimeline) {
    int callbackFrame = -1;
    Sequence::create()
        .appendInterval(0.25f)
        .appendCallback([&] { callbackFrame = frameNow(); })
        .appendInterval(0.75f)
        .setEase(Ease::InQuad);
    runFrames(60);
    // InQuad reaches a quarter of the timeline at half time.
    EXPECT_EQ(callbackFrame, 30);
}

TEST_F(SequenceTimeline, ASequenceCanBeAStepOfAnother) {
    auto& a = makeObject("a");
    auto& b = makeObject("b");
    int innerDoneFrame = -1;
    // The inner sequence takes up 0.1 to 0.3 s of the outer one, so its own onComplete falls on
    // frame 18. Frame 21 is 0.35 s, half way through the last step, which brings a back from 1 to
    // 0.5.
    Sequence inner = Sequence::create().append(linearMoveX(b, 2, 0.1f)).append(linearMoveX(b, 4, 0.1f)).onComplete([&] {
        innerDoneFrame = frameNow();
    });
    Sequence::create().append(linearMoveX(a, 1, 0.1f)).append(inner).append(linearMoveX(a, 0, 0.1f));
    runFrames(12);
    EXPECT_FLOAT_EQ(x(a), 1.0f);
    EXPECT_NEAR(x(b), 2.0f, 1e-4f);
    runFrames(9);
    EXPECT_EQ(innerDoneFrame, 18);
    EXPECT_FLOAT_EQ(x(b), 4.0f);
    EXPECT_NEAR(x(a), 0.5f, 1e-4f);
}

// ---- growing and finishing ------------------------------------------------------------------

using SequenceGrowth = TweenFixture;

TEST_F(SequenceGrowth, StepsAppendedWhilePlayingRunAfterTheEarlierOnes) {
    auto& o = makeObject();
    int completed = 0;
    Sequence seq = Sequence::create().append(linearMoveX(o, 10, 0.5f)).onComplete([&] { ++completed; });
    runFrames(15);
    // Added at 0.25 s but placed at the current end, 0.5 s. The end moves to 0.75 s, so reaching
    // 0.5 s no longer completes the sequence. At frame 39 the new step is 0.15 / 0.25 = 60% done,
    // which puts x at 4.
    seq.append(linearMoveX(o, 0, 0.25f));
    runFrames(15);
    EXPECT_FLOAT_EQ(x(o), 10.0f);
    EXPECT_EQ(completed, 0);
    runFrames(9);  // 0.15 s into the new step
    EXPECT_NEAR(x(o), 4.0f, 1e-4f);
    runFrames(6);
    EXPECT_FLOAT_EQ(x(o), 0.0f);
    EXPECT_EQ(completed, 1);
}

// The sequence ends at frame 15 and then sits idle for five frames. That idle time must not count
// towards the added step: three frames later it is 0.05 / 0.25 = 20% done and x is 8. Reaching the
// new end runs onComplete a second time.
TEST_F(SequenceGrowth, AddingToAFinishedSequenceThatWasKeptResumesItAtOnce) {
    auto& o = makeObject();
    int completed = 0;
    Sequence seq =
        Sequence::create().append(linearMoveX(o, 10, 0.25f)).setAutoKill(false).onComplete([&] { ++completed; });
    runFrames(20);
    ASSERT_EQ(completed, 1);
    EXPECT_TRUE(seq.isActive());
    EXPECT_FALSE(seq.isPlaying());
    seq.append(linearMoveX(o, 0, 0.25f));
    EXPECT_TRUE(seq.isPlaying());
    runFrames(3);
    EXPECT_NEAR(x(o), 8.0f, 1e-4f);
    runFrames(12);
    EXPECT_FLOAT_EQ(x(o), 0.0f);
    EXPECT_EQ(completed, 2);
}

// By default a completed sequence leaves the manager, and its handle goes dead. Appending through
// the dead handle must neither revive it nor capture the tween, which still reaches 3 in its own
// six frames.
TEST_F(SequenceGrowth, AFinishedSequenceIsKilledUnlessKept) {
    auto& o = makeObject();
    Sequence seq = Sequence::create().append(linearMoveX(o, 1, 0.1f));
    runFrames(10);
    EXPECT_FALSE(seq.isActive());
    EXPECT_EQ(tweens->activeCount(), 0u);
    // Adding to it does nothing to it; the tween simply plays on its own.
    TweenHandle late = linearMoveX(o, 3, 0.1f);
    seq.append(late);
    EXPECT_FALSE(seq.isActive());
    runFrames(6);
    EXPECT_FLOAT_EQ(x(o), 3.0f);
}

TEST_F(SequenceGrowth, AStepAddedByItsOwnCallbackFollowsWithoutDrift) {
    auto& o = makeObject();
    int completedOnFrame = -1;
    // Declared before it is assigned because the callback captures it by reference. The callback
    // first runs during a later frame, when the assignment is done.
    Sequence seq;
    // The first step ends part way through frame 16; the rest of that frame
    // belongs to the step its callback adds.
    seq = Sequence::create()
              .append(linearMoveX(o, 10, 0.255f))
              .appendCallback([&] { seq.append(linearMoveX(o, 0, 0.25f)); })
              .onComplete([&] { completedOnFrame = frameNow(); });
    // Frame 16 is at 0.2667 s, leaving 0.0117 s for the new step: 10 - 10 * 0.0117 / 0.25 = 9.53.
    // The sequence must not complete before it has picked up the step its last callback appended.
    runFrames(16);
    EXPECT_NEAR(x(o), 10.0f - 10.0f * (16.0f / 60.0f - 0.255f) / 0.25f, 1e-4f);
    runFrames(20);
    EXPECT_FLOAT_EQ(x(o), 0.0f);
    EXPECT_EQ(completedOnFrame, 31);  // 0.505 s
}

// ---- loops, rewind and kill ------------------------------------------------------------------

using SequenceControl = TweenFixture;

// Two steps move the same x, from 1 to 5 and then from 5 to 9. Rewinding has to end on the first
// step's start value, 1; if the second step's start were written last, x would be left at 5.
// Playing for 18 frames afterwards gives 7 again, half way through the second step.
TEST_F(SequenceControl, RewindPutsEveryStepsStartValueBackAndPauses) {
    auto& o = makeObject("o", {1, 0, 0});
    Sequence seq = Sequence::create()
                       .append(linearMoveX(o, 5, 0.2f))
                       .append(linearMoveX(o, 9, 0.2f))
                       .join(engine::tweenScale(o.transform(), 2.0f, 0.2f));
    runFrames(18);  // inside the second step
    ASSERT_GT(x(o), 5.0f);
    seq.rewind();
    EXPECT_EQ(o.transform().position(), Vec3(1, 0, 0));
    EXPECT_EQ(o.transform().localScale(), Vec3(1));
    EXPECT_FALSE(seq.isPlaying());
    runFrames(10);
    EXPECT_EQ(o.transform().position(), Vec3(1, 0, 0));
    seq.play();
    runFrames(18);
    EXPECT_NEAR(x(o), 7.0f, 1e-4f);
}

// The restart comes at 0.4 s, after the callback at 0.25 s has run once. The replay passes that
// point again, so onStart and the callback both count 2. At 0.4 s x is 4 + 4 * 0.15 / 0.25 = 6.4.
TEST_F(SequenceControl, RestartReplaysTheTimelineFromTheStart) {
    auto& o = makeObject();
    int started = 0;
    int callbacks = 0;
    Sequence seq = Sequence::create()
                       .append(linearMoveX(o, 4, 0.25f))
                       .appendCallback([&] { ++callbacks; })
                       .append(linearMoveX(o, 8, 0.25f))
                       .onStart([&] { ++started; });
    runFrames(24);
    seq.restart();
    EXPECT_FLOAT_EQ(x(o), 0.0f);
    EXPECT_TRUE(seq.isPlaying());
    runFrames(6);
    EXPECT_NEAR(x(o), 0.4f * 4.0f, 1e-4f);
    runFrames(18);  // 0.4 s: into the second step again
    EXPECT_NEAR(x(o), 6.4f, 1e-4f);
    EXPECT_EQ(started, 2);
    EXPECT_EQ(callbacks, 2);
}

// The way back crosses the callback again at frame 45, so two loops run it twice. Frame 52 is 8
// frames from the end of the return, so the timeline stands at 8 / 60 s and x is about 2.13.
// onComplete waits for the end of the last loop, not for the turn at frame 30.
TEST_F(SequenceControl, YoyoLoopsPlayBackwardsAndEndAtTheStart) {
    auto& o = makeObject();
    int callbacks = 0;
    int completed = 0;
    Sequence::create()
        .append(linearMoveX(o, 4, 0.25f))
        .appendCallback([&] { ++callbacks; })
        .append(linearMoveX(o, 8, 0.25f))
        .setLoops(2, LoopType::Yoyo)
        .onComplete([&] { ++completed; });
    runFrames(30);
    EXPECT_FLOAT_EQ(x(o), 8.0f);
    EXPECT_EQ(callbacks, 1);
    runFrames(22);  // 0.1333 s from the start, on the way back
    EXPECT_NEAR(x(o), 4.0f * (8.0f / 60.0f) / 0.25f, 1e-4f);
    EXPECT_EQ(callbacks, 2);
    runFrames(8);
    EXPECT_FLOAT_EQ(x(o), 0.0f);
    EXPECT_EQ(completed, 1);
    runFrames(30);
    EXPECT_EQ(callbacks, 2);
    EXPECT_EQ(completed, 1);
}

// Each loop is 30 frames. Jumping from the end back to the start must not count as crossing the
// callback, so only one call is seen at frame 33. The first step's start value returns as well: 4
// * 0.05 / 0.25 = 0.8.
TEST_F(SequenceControl, RestartLoopsRunTheirCallbacksOncePerLoop) {
    auto& o = makeObject();
    int callbacks = 0;
    int completed = 0;
    Sequence::create()
        .append(linearMoveX(o, 4, 0.25f))
        .appendCallback([&] { ++callbacks; })
        .append(linearMoveX(o, 8, 0.25f))
        .setLoops(3)
        .onComplete([&] { ++completed; });
    runFrames(33);  // 0.05 s into the second loop: back near the start
    EXPECT_NEAR(x(o), 0.8f, 1e-4f);
    EXPECT_EQ(callbacks, 1);
    runFrames(57);
    EXPECT_FLOAT_EQ(x(o), 8.0f);
    EXPECT_EQ(callbacks, 3);
    EXPECT_EQ(completed, 1);
}

// The kill comes at 0.25 s, half way through the first step, where x is 2.5. Completing plays out
// the rest in timeline order, so x ends at the last step's 9 and not at 5. A plain kill holds x
// and runs no callback. Either way the step's own handle dies with the sequence.
TEST_F(SequenceControl, KillWithCompleteRunsWhatWasLeftInOrder) {
    for (const bool complete : {false, true}) {
        SCOPED_TRACE(complete);
        auto& o = makeObject();
        std::vector<std::string> log;
        TweenHandle last = linearMoveX(o, 9, 0.5f).onComplete([&] { log.push_back("last done"); });
        Sequence seq = Sequence::create()
                           .append(linearMoveX(o, 5, 0.5f))
                           .appendCallback([&] { log.push_back("cb"); })
                           .append(last)
                           .onComplete([&] { log.push_back("seq done"); });
        runFrames(15);
        seq.kill(complete);
        const float held = x(o);
        EXPECT_FALSE(seq.isActive());
        EXPECT_FALSE(last.isActive());
        if (complete) {
            EXPECT_FLOAT_EQ(held, 9.0f);
            EXPECT_EQ(log, (std::vector<std::string>{"cb", "last done", "seq done"}));
        } else {
            EXPECT_NEAR(held, 2.5f, 1e-4f);
            EXPECT_TRUE(log.empty());
        }
        runFrames(60);
        EXPECT_FLOAT_EQ(x(o), held);
    }
}

// The kill arrives while the sequence is still advancing, from one of two depths: a timeline
// callback or a step's own onComplete. The advance has to notice and stop there: x staying at 10
// shows that the second step never moved it.
TEST_F(SequenceControl, KillingTheSequenceFromItsOwnCallbacksIsSafe) {
    struct Case {
        const char* name;
        bool fromStep;
    };
    for (const Case c : {Case{"timeline callback", false}, Case{"step's onComplete", true}}) {
        SCOPED_TRACE(c.name);
        auto& o = makeObject();
        int completed = 0;
        Sequence seq = Sequence::create();
        TweenHandle first = linearMoveX(o, 10, 0.25f);
        seq.append(first);
        // Set after the append on purpose: callbacks can still be attached through a step's handle
        // once a sequence drives it.
        if (c.fromStep)
            first.onComplete([&] { seq.kill(); });
        else
            seq.appendCallback([&] { seq.kill(); });
        seq.append(linearMoveX(o, 0, 0.25f)).onComplete([&] { ++completed; });
        runFrames(40);
        EXPECT_FLOAT_EQ(x(o), 10.0f);
        EXPECT_EQ(completed, 0);
        EXPECT_FALSE(seq.isActive());
    }
}

TEST_F(SequenceControl, StepsAreDrivenByTheSequenceNotTheirOwnHandles) {
    auto& a = makeObject("a");
    auto& b = makeObject("b");
    TweenHandle first = linearMoveX(a, 10, 0.5f);
    TweenHandle second = linearMoveX(b, 10, 0.5f);
    int completed = 0;
    Sequence::create().append(first).join(second).onComplete([&] { ++completed; });
    first.pause();  // the sequence decides: ignored, with a word in the log
    EXPECT_EQ(debugLines.size(), 1u);
    EXPECT_TRUE(first.isPlaying());
    runFrames(15);
    EXPECT_NEAR(x(a), 5.0f, 1e-4f);
    // Killing a step takes it out; the sequence goes on without it.
    second.kill();
    runFrames(15);
    EXPECT_FLOAT_EQ(x(a), 10.0f);
    EXPECT_NEAR(x(b), 5.0f, 1e-4f);
    EXPECT_EQ(completed, 1);
}

// Refusing the tween must leave both sides intact. It finishes at frame 30 on its own clock, and
// the sequence holds just the interval. First advanced on frame 2, the sequence completes on frame
// 61; had the tween's 0.5 s been added, it would end 30 frames later.
TEST_F(SequenceControl, ATweenThatAlreadyPlayedOnItsOwnCannotBecomeAStep) {
    auto& o = makeObject();
    TweenHandle solo = linearMoveX(o, 10, 0.5f);
    runFrames(1);
    int completed = 0;
    Sequence::create().append(solo).appendInterval(1.0f).onComplete([&] { ++completed; });
    EXPECT_EQ(debugLines.size(), 1u);
    runFrames(29);
    EXPECT_FLOAT_EQ(x(o), 10.0f);  // on its own schedule
    EXPECT_EQ(completed, 0);
    runFrames(31);  // the sequence started a frame after the tween
    EXPECT_EQ(completed, 1);
}

// The target is destroyed before its step is reached, so that step's onStart must not run. The
// callback placed after it and the final step still do, and the sequence still completes.
TEST_F(SequenceControl, ADestroyedStepTargetLeavesTheRestPlaying) {
    auto& a = makeObject("a");
    auto& b = makeObject("b");
    int bStarted = 0;
    int callbacks = 0;
    int completed = 0;
    Sequence::create()
        .append(linearMoveX(a, 10, 0.25f))
        .append(linearMoveX(b, 10, 0.25f).onStart([&] { ++bStarted; }))
        .appendCallback([&] { ++callbacks; })
        .append(linearMoveX(a, 0, 0.25f))
        .onComplete([&] { ++completed; });
    runFrames(5);
    engine::destroy(b);
    runFrames(45);
    EXPECT_EQ(bStarted, 0);
    EXPECT_EQ(callbacks, 1);
    EXPECT_EQ(completed, 1);
    EXPECT_FLOAT_EQ(x(a), 0.0f);
}

// Frames keep coming while game time stands still. After 100 frozen frames, the remaining 15 bring
// the timeline to exactly 0.5 s, where the callback runs once.
TEST_F(SequenceControl, TimeScaleZeroFreezesTheTimeline) {
    auto& o = makeObject();
    int callbacks = 0;
    Sequence::create().append(linearMoveX(o, 10, 0.5f)).appendCallback([&] { ++callbacks; });
    runFrames(15);
    engine::Time::setTimeScale(0);
    runFrames(100);
    EXPECT_NEAR(x(o), 5.0f, 1e-4f);
    EXPECT_EQ(callbacks, 0);
    engine::Time::setTimeScale(1);
    runFrames(15);
    EXPECT_EQ(callbacks, 1);
}

}  // namespace
