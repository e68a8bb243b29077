/*
 * Checks a single animator from the outside: the poses its clips give to objects, the events it
 * fires, and how it moves between states. Most tests load a scene with one animator on "monster",
 * attach recorders with record(), advance game time by frames or seconds, and then look at
 * transforms, the current state, the fired events or the captured log. Recorders are attached
 * after load() because that is what sets the fixture's animator. The last test builds its own
 * engine so that it can go without the animation system.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "engine/anim/animation_clip.hpp"
#include "tests/engine/anim/anim_fixture.hpp"

namespace {

using anim_test::AnimFixture;
using anim_test::kFrame;
using engine::AnimationClip;
using engine::Animator;
using engine::GameObject;
using engine::Scene;
using engine::Vec3;
using P = AnimationClip::Property;

// The clip has no keys, so a state that plays it fires events and moves nothing. Times and length
// are in seconds.
std::shared_ptr<AnimationClip> clipWithEvents(float length, bool loop,
                                              std::initializer_list<std::pair<float, const char*>> events) {
    auto c = AnimationClip::create("clip", length, loop);
    for (auto [t, name] : events) c->addEvent(t, name);
    return c;
}

using AnimatorTest = AnimFixture;

// ---- poses ----------------------------------------------------------------------------------

TEST_F(AnimatorTest, TracksPoseTheObjectAndItsChildren) {
    GameObject* jaw = nullptr;
    load([&](Scene& s, Animator& a) {
        auto c = AnimationClip::create("lunge", 1);
        c->addKey("", P::Position, 0, {0, 0, 0}).addKey("", P::Position, 1, {0, 0, 10});
        // Track paths start from the animator's own object: "" is the object itself and "head/jaw"
        // is a grandchild found by name.
        c->addKey("head/jaw", P::Rotation, 0, {0, 0, 0}).addKey("head/jaw", P::Rotation, 1, {40, 0, 0});
        c->addKey("head/jaw", P::Scale, 0, {1, 1, 1}).addKey("head/jaw", P::Scale, 1, {3, 3, 3});
        a.addState("lunge", c);
        GameObject& head = s.createObject("head", &a.transform());
        jaw = &s.createObject("jaw", &head.transform());
    });
    seconds(0.5);
    // Halfway through the clip each track is halfway between its keys: z is 5 of 10, the angle 20
    // of 40, and the scale 2 between 1 and 3.
    EXPECT_NEAR(animator->transform().localPosition().z, 5, 0.1);
    EXPECT_NEAR(jaw->transform().localEulerAngles().x, 20, 0.5);
    EXPECT_NEAR(jaw->transform().localScale().x, 2, 0.05);
    seconds(1);
    EXPECT_FLOAT_EQ(animator->transform().localPosition().z, 10) << "a clip that does not loop holds its end";
}

TEST_F(AnimatorTest, MissingChildIsReportedOnceAndTheRestStillMoves) {
    load([](Scene&, Animator& a) {
        auto c = AnimationClip::create("twitch", 1, true);
        // No object called "tail" exists, so this track has nothing to move, while the one on the
        // root must still work.
        c->addKey("tail", P::Position, 0, {0, 0, 0}).addKey("tail", P::Position, 1, {1, 0, 0});
        c->addKey("", P::Position, 0, {0, 0, 0}).addKey("", P::Position, 1, {0, 2, 0});
        a.addState("twitch", c);
        a.addState("other", c);
        a.addBool("flip");
        // Both states play the same clip, and the flag sends the animator back and forth, so the
        // loop below enters the clip again on every change.
        a.addTransition("twitch", "other", "flip", true);
        a.addTransition("other", "twitch", "flip", false);
    });
    for (int i = 0; i < 6; ++i) {
        animator->setBool("flip", i % 2 == 0);
        seconds(0.25);
    }
    EXPECT_GT(animator->transform().localPosition().y, 0);
    EXPECT_EQ(debugLines.size(), 1u) << "once, however often the clip is entered";
}

// ---- events -------------------------------------------------------------------------------

TEST_F(AnimatorTest, EventsFireOnceAtTheirTimes) {
    load([](Scene&, Animator& a) {
        a.addState("attack", clipWithEvents(1, false, {{0, "start"}, {0.25f, "swing"}, {0.5f, "hit"}, {1, "end"}}));
    });
    record("start");
    record("swing");
    record("hit");
    record("end");
    // Runs a second past the end, to show that "end", which sits exactly on the clip's length,
    // does not fire again while the clip holds.
    seconds(2);
    ASSERT_EQ(firedNames(), (std::vector<std::string>{"start", "swing", "hit", "end"}));
    // The clip starts with the game clock at about 0, so event times and game times can be
    // compared directly, to within one frame.
    const double expected[] = {0, 0.25, 0.5, 1};
    for (size_t i = 0; i < fired.size(); ++i)
        EXPECT_NEAR(fired[i].second, expected[i], kFrame + 1e-9) << fired[i].first;
}

TEST_F(AnimatorTest, LoopingClipFiresEveryEventOncePerPass) {
    load([](Scene&, Animator& a) {
        a.addState("walk", clipWithEvents(0.5f, true, {{0, "lift"}, {0.25f, "step"}, {0.5f, "land"}}));
    });
    record("lift");
    record("step");
    record("land");
    // Three passes take 1.5 s, which leaves 0.1 s of the fourth: past "lift" at 0 but short of
    // "step" at 0.25. An event on the clip's end fires before the next pass's event at 0.
    seconds(1.6);  // three passes and a bit: the fourth has lifted and not yet stepped
    EXPECT_EQ(firedNames(), (std::vector<std::string>{"lift", "step", "land", "lift", "step", "land", "lift", "step",
                                                      "land", "lift"}));
}

TEST_F(AnimatorTest, AFrameThatSkipsOverEventsFiresEachOnce) {
    load([](Scene&, Animator& a) {
        a.addState("claw", clipWithEvents(0.3f, true, {{0.05f, "a"}, {0.1f, "b"}, {0.2f, "c"}}));
    });
    record("a");
    record("b");
    record("c");
    runFrames(1, 1.0);  // a stall: the frame brings the longest step, 1/3 s
    // The step of 1/3 s finishes the 0.3 s pass and goes about 0.033 s into the next, still short
    // of "a" at 0.05.
    EXPECT_EQ(firedNames(), (std::vector<std::string>{"a", "b", "c"}));
    animator->setSpeed(5);
    runFrames(1, 0.2);  // a whole second of clip: three more passes and a third
    // Starting about 0.033 s into a pass, 0.2 s at speed 5 adds 1 s of clip. That completes three
    // passes with three events each and ends about 0.133 s into another, past "a" and "b" but not
    // "c". With the first three events this makes 14.
    EXPECT_EQ(fired.size(), 3u + 3u * 3u + 2u);
}

TEST_F(AnimatorTest, NoEventsOrMotionWhileDisabledOrAtTimeScaleZero) {
    load([](Scene&, Animator& a) {
        auto c = clipWithEvents(1, false, {{0.5f, "hit"}});
        c->addKey("", P::Position, 0, {0, 0, 0}).addKey("", P::Position, 1, {10, 0, 0});
        a.addState("attack", c);
    });
    record("hit");
    seconds(0.25);
    // Kept to compare exactly later: neither disabling, nor deactivating the object, nor a time
    // scale of 0 may move the clip on at all.
    const double at = animator->stateTime();

    animator->setEnabled(false);
    seconds(1);
    EXPECT_TRUE(fired.empty());
    EXPECT_EQ(animator->stateTime(), at);

    animator->setEnabled(true);
    animator->gameObject().setActive(false);
    seconds(1);
    animator->gameObject().setActive(true);
    engine::Time::setTimeScale(0);
    seconds(1);
    EXPECT_TRUE(fired.empty());
    EXPECT_EQ(animator->stateTime(), at);
    // The track covers 10 units in a second, so the 0.25 s played before the stop put x near 2.5.
    EXPECT_NEAR(animator->transform().localPosition().x, 2.5, 0.2);

    engine::Time::setTimeScale(1);
    // From about 0.25 s this reaches about 0.6 s, past the event at 0.5.
    seconds(0.35);
    EXPECT_EQ(firedNames(), (std::vector<std::string>{"hit"})) << "resumed where it was";
}

TEST_F(AnimatorTest, EventWithoutHandlerIsReportedOnce) {
    load([](Scene&, Animator& a) { a.addState("idle", clipWithEvents(0.2f, true, {{0.1f, "breathe"}})); });
    seconds(1);
    // The clip passes the event about five times in this second, yet leaves a single line.
    EXPECT_EQ(debugLines.size(), 1u);
}

TEST_F(AnimatorTest, HandlerThatThrowsIsLoggedAndOthersStillRun) {
    load([](Scene&, Animator& a) { a.addState("attack", clipWithEvents(1, false, {{0.1f, "hit"}, {0.2f, "roar"}})); });
    animator->addEventHandler("hit", [] { throw std::runtime_error("no target"); });
    // This adds a second handler for "hit" after the one that throws, so the test covers both a
    // later handler of the same event and a later event.
    record("hit");
    record("roar");
    seconds(0.5);
    EXPECT_EQ(firedNames(), (std::vector<std::string>{"hit", "roar"}));
    EXPECT_EQ(debugLines.size(), 1u);
}

TEST_F(AnimatorTest, PlayFromAHandlerEndsThatPass) {
    load([](Scene&, Animator& a) {
        a.addState("attack", clipWithEvents(1, false, {{0.1f, "hit"}, {0.15f, "after"}}));
        a.addState("flinch", clipWithEvents(1, false, {{0.5f, "recover"}}));
    });
    // Changes state in the middle of the walk through the attack's events, so the animator must
    // notice that before it goes on to the event at 0.15.
    animator->addEventHandler("hit", [this] { animator->play("flinch"); });
    record("after");
    record("recover");
    runFrames(1, 0.2);  // one step covers both events of the attack
    EXPECT_TRUE(fired.empty()) << "the attack's later event belongs to a state no longer playing";
    EXPECT_EQ(animator->currentState(), "flinch");
    seconds(0.6);
    EXPECT_EQ(firedNames(), (std::vector<std::string>{"recover"}));
}

// ---- states and parameters ---------------------------------------------------------------

class AnimatorStatesTest : public AnimFixture {
protected:
    // Two states joined by one flag: true leads from idle to walk, false leads back. Idle's single
    // key holds the object at the origin, so coming back from walk undoes the 4 units per second
    // it moves along z. The "stride" event at 0 marks each start of a walk pass.
    void SetUp() override {
        load([](Scene&, Animator& a) {
            auto idle = AnimationClip::create("idle", 1, true);
            idle->addKey("", P::Position, 0, {0, 0, 0});
            auto walk = AnimationClip::create("walk", 1, true);
            walk->addKey("", P::Position, 0, {0, 0, 0}).addKey("", P::Position, 1, {0, 0, 4});
            walk->addEvent(0, "stride");
            a.addState("idle", idle);
            a.addState("walk", walk);
            a.addBool("moving");
            a.addTransition("idle", "walk", "moving", true);
            a.addTransition("walk", "idle", "moving", false);
        });
        record("stride");
    }
};

TEST_F(AnimatorStatesTest, BooleanTransitionsSwitchStates) {
    EXPECT_EQ(animator->currentState(), "idle") << "the first state is where it starts";
    seconds(0.5);
    EXPECT_EQ(animator->currentState(), "idle");

    animator->setBool("moving", true);
    EXPECT_TRUE(animator->getBool("moving"));
    runFrames(1);
    EXPECT_EQ(animator->currentState(), "walk");
    // The frame that takes the transition also advances the new state by its whole step, which
    // fires the event at 0 as well.
    EXPECT_NEAR(animator->stateTime(), kFrame, 1e-6) << "the new state starts from 0";
    EXPECT_EQ(fired.size(), 1u);
    seconds(0.5);
    // About half a second into the walk, z is half of 4.
    EXPECT_NEAR(animator->transform().localPosition().z, 2, 0.1);

    animator->setBool("moving", false);
    runFrames(1);
    EXPECT_EQ(animator->currentState(), "idle");
    EXPECT_FLOAT_EQ(animator->transform().localPosition().z, 0);
}

TEST_F(AnimatorStatesTest, NoTransitionWhileFrozen) {
    engine::Time::setTimeScale(0);
    animator->setBool("moving", true);
    seconds(0.5);
    EXPECT_EQ(animator->currentState(), "idle");
    engine::Time::setTimeScale(1);
    // The flag set while frozen is kept, and the first frame in which time moves acts on it.
    runFrames(1);
    EXPECT_EQ(animator->currentState(), "walk");
}

TEST_F(AnimatorStatesTest, PlayJumpsToAStateAndRestartsIt) {
    animator->setBool("moving", true);  // keeps it in walk
    animator->play("walk");
    // Shorter than the one-second walk, so the only stride so far comes from entering the state
    // and not from looping.
    seconds(0.5);
    ASSERT_EQ(fired.size(), 1u);
    animator->play("walk");
    // play() rewinds at once, before any frame runs; the event at 0 waits for the next frame.
    EXPECT_EQ(animator->stateTime(), 0);
    runFrames(1);
    EXPECT_EQ(fired.size(), 2u) << "each entry starts a new pass";
}

TEST_F(AnimatorStatesTest, UnknownNamesChangeNothingAndSaySo) {
    // Leaves only the lines of the calls below to be counted.
    debugLines.clear();
    animator->setBool("running", true);
    EXPECT_FALSE(animator->getBool("running"));
    animator->play("fly");
    animator->addTransition("idle", "fly", "moving");
    animator->addTransition("idle", "walk", "running");
    // One line for each call: setting and reading an unknown flag, playing an unknown state, a
    // transition to an unknown state, and a transition on an unknown flag.
    EXPECT_EQ(debugLines.size(), 5u);
    seconds(0.5);
    EXPECT_EQ(animator->currentState(), "idle");
}

// Uses the plain engine fixture because AnimFixture installs the animation system in its
// constructor.
TEST(AnimatorWithoutSystemTest, StartSaysItWillNotRun) {
    testing_support::EngineFixture e(testing_support::EngineFixture::Log::Captured);
    e.load([](Scene& s) { s.createObject("statue").addComponent<Animator>(); });
    e.frame();
    EXPECT_EQ(e.log().lines.size(), 1u);
}

}  // namespace
