/*
 * Checks the engine's coroutine routines: on which frame a wait ends, which clock it follows, and
 * what ends a routine early. Components start routines that note the real time or count turns
 * after their waits, while the fixture drives time frame by frame, so the expected results follow
 * from arithmetic. Further tests cover the reuse of coroutine frames, and short ones at the end
 * cover random ranges, tapped keys and work posted to the main thread.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/engine.hpp"
#include "tests/support/engine_fixture.hpp"

namespace {

using engine::Component;
using engine::GameObject;
using testing_support::EngineFixture;

// Starts one routine in start and records the real time of each step.
class Waiter : public Component {
public:
    engine::WaitClock clock = engine::WaitClock::GameTime;
    double seconds = 1.0;
    int steps = 3;
    std::vector<double> at;  // real time when each wait ended
    engine::RoutineHandle handle;

    void start() override { handle = startRoutine(run()); }

    // Reads the component's fields through this at each turn, so the routine must not outlive the
    // component; the engine keeps to that by ending routines when their object is destroyed.
    engine::Routine run() {
        for (int i = 0; i < steps; ++i) {
            if (clock == engine::WaitClock::GameTime)
                co_await engine::wait(seconds);
            else if (clock == engine::WaitClock::RealTime)
                co_await engine::waitRealtime(seconds);
            else
                co_await engine::nextFrame();
            at.push_back(engine::Time::realtimeSinceStartup());
        }
    }
};

struct RoutineTest : ::testing::Test {
    EngineFixture f;
    Waiter* waiter = nullptr;
    GameObject* object = nullptr;
    // Fills in the fields while the scene is being built, because the first frame runs start and
    // the routine reads them from then on.
    void build(engine::WaitClock clock, double seconds, int steps = 3) {
        f.scene(0, [&](engine::Scene& s) {
            object = &s.createObject("w");
            waiter = &object->addComponent<Waiter>();
            waiter->clock = clock;
            waiter->seconds = seconds;
            waiter->steps = steps;
        });
    }
};

TEST_F(RoutineTest, GameTimeWaitsEndOnTheFrameTheirTimeIsReached) {
    build(engine::WaitClock::GameTime, 2.0, 1);
    f.frames(120);  // started in frame 1, so 2 s of game time pass at frame 121
    EXPECT_TRUE(waiter->at.empty());
    f.frames(1);
    ASSERT_EQ(waiter->at.size(), 1u);
    EXPECT_NEAR(waiter->at[0], 121 * EngineFixture::kFrame, 1e-9);
}

TEST(RoutineTimeBases, TimeScaleZeroFreezesGameTimeWaitsButNotRealTimeWaits) {
    for (auto clock : {engine::WaitClock::GameTime, engine::WaitClock::RealTime}) {
        // Each clock gets an engine of its own, so the first round's scene and elapsed time do not
        // carry over.
        EngineFixture local;
        Waiter* w = nullptr;
        local.scene(0, [&](engine::Scene& s) {
            w = &s.createObject("w").addComponent<Waiter>();
            w->clock = clock;
            w->seconds = 0.5;
            w->steps = 1;
        });
        local.frames(1);
        // Frozen only after the frame that began the wait, so the test covers a wait already under
        // way.
        engine::Time::setTimeScale(0);
        local.seconds(5);
        EXPECT_EQ(w->at.size(), clock == engine::WaitClock::RealTime ? 1u : 0u);
        engine::Time::setTimeScale(1);
        // Game time stood still during the freeze, so these 0.6 s must cover the whole wait of 0.5
        // s. The real-time routine had a single step and adds nothing more.
        local.seconds(0.6);
        EXPECT_EQ(w->at.size(), 1u);
    }
}

TEST_F(RoutineTest, TimeScaleZeroStopsFixedStepsAndGameTime) {
    struct Counter : Component {
        int fixed = 0;
        void fixedUpdate() override { ++fixed; }
    };
    Counter* c = nullptr;
    f.scene(0, [&](engine::Scene& s) { c = &s.createObject("c").addComponent<Counter>(); });
    f.seconds(1);
    // One second holds 1 / 0.02 = 50 fixed steps.
    EXPECT_EQ(c->fixed, 50);
    const double gameTime = engine::Time::time();
    engine::Time::setTimeScale(0);
    f.seconds(1);
    EXPECT_EQ(c->fixed, 50);
    EXPECT_DOUBLE_EQ(engine::Time::time(), gameTime);
    // Real time goes on through the freeze: one second before it and one during it.
    EXPECT_NEAR(engine::Time::realtimeSinceStartup(), 2.0, 1e-9);
}

TEST_F(RoutineTest, NextFrameResumesOncePerFrame) {
    build(engine::WaitClock::NextFrame, 0, 3);
    f.frames(1);  // started: first wait pending
    f.frames(3);
    EXPECT_EQ(waiter->at.size(), 3u);
}

TEST(RoutineWaits, AWaitOfNoTimeEndsAtOnceWithoutGivingUpTheFrame) {
    struct Case {
        engine::WaitClock clock;
        double seconds;
    };
    // Not a number is neither above nor below zero, so it gets a case of its own: it must count as
    // no time, not as a wait without end.
    const Case cases[] = {
        {engine::WaitClock::GameTime, 0},       {engine::WaitClock::GameTime, -1},
        {engine::WaitClock::GameTime, -0.25},   {engine::WaitClock::RealTime, 0},
        {engine::WaitClock::RealTime, -3},      {engine::WaitClock::GameTime, std::nan("")},
    };
    for (const Case& c : cases) {
        EngineFixture f;
        Waiter* w = nullptr;
        f.scene(0, [&](engine::Scene& s) {
            w = &s.createObject("w").addComponent<Waiter>();
            w->clock = c.clock;
            w->seconds = c.seconds;
        });
        f.frames(1);  // start runs the whole routine: every wait is over before it begins
        ASSERT_EQ(w->at.size(), 3u) << c.seconds;
        // Equal first and last times show that all three waits ended in the same frame.
        EXPECT_EQ(w->at.back(), w->at.front()) << c.seconds;
        // The handle names a routine that has already finished, which must read as not running.
        EXPECT_FALSE(f.engine->routines().isRunning(w->handle)) << c.seconds;
    }
}

TEST(RoutineWaits, ALoopOfWaitsOfNoTimeYieldsTheFrameInsteadOfHanging) {
    struct Spinner : Component {
        int turns = 0;
        void start() override { startRoutine(run()); }
        engine::Routine run() {
            while (true) {
                ++turns;
                co_await engine::waitRealtime(0);
            }
        }
    };
    // Captures the log so that the warning can be counted below.
    EngineFixture f(EngineFixture::Log::Captured);
    Spinner* s = nullptr;
    f.scene(0, [&](engine::Scene& sc) { s = &sc.createObject("s").addComponent<Spinner>(); });
    f.frames(1);
    const int firstFrame = s->turns;
    // turns goes up before each wait, and the wait after the last immediate one gives up the
    // frame. With a limit of 3, turns 1 to 3 pass straight through and turn 4 stops, giving 3 + 1.
    EXPECT_EQ(firstFrame, engine::WaitAwaitable::kMaxImmediateWaits + 1);
    f.frames(2);
    EXPECT_GT(s->turns, firstFrame);
    const auto warnings = std::count_if(f.log().lines.begin(), f.log().lines.end(), [](const std::string& l) {
        return l.find("waited no time") != std::string::npos;
    });
    // The loop spins in three frames but is reported once.
    EXPECT_EQ(warnings, 1);
}

TEST_F(RoutineTest, StopHandleEndsTheRoutine) {
    build(engine::WaitClock::GameTime, 0.1, 3);
    // The first wait starts in frame 1 and lasts 0.1 s, or 6 frames, and the second would end
    // about 6 frames after it. Eight frames therefore stop between the two.
    f.frames(8);
    ASSERT_EQ(waiter->at.size(), 1u);
    waiter->stopRoutine(waiter->handle);
    EXPECT_FALSE(f.engine->routines().isRunning(waiter->handle));
    f.seconds(1);
    EXPECT_EQ(waiter->at.size(), 1u);
}

TEST_F(RoutineTest, RoutineEndsWhenItsObjectIsDeactivatedOrDestroyed) {
    build(engine::WaitClock::GameTime, 0.1, 100);
    f.frames(1);
    object->setActive(false);
    // Deactivation ends the routine at once, with no frame in between.
    EXPECT_EQ(f.engine->routines().count(), 0u);
    object->setActive(true);  // does not come back by itself
    f.seconds(1);
    EXPECT_TRUE(waiter->at.empty());

    // start has already run and does not run again on reactivation, so the routine is started by
    // hand.
    waiter->handle = waiter->startRoutine(waiter->run());
    EXPECT_EQ(f.engine->routines().count(), 1u);
    engine::destroy(*object);
    // destroy takes effect at the end of a frame, so one must pass before the count drops.
    f.frames(1);
    EXPECT_EQ(f.engine->routines().count(), 0u);
}

TEST_F(RoutineTest, RoutineThatDeactivatesItsOwnObjectEndsSafely) {
    struct SelfStop : Component {
        int after = 0;
        void start() override { startRoutine(run()); }
        engine::Routine run() {
            co_await engine::nextFrame();
            // Ends the object's routines from inside one of them, so the engine must keep this
            // coroutine's frame alive until it next suspends.
            gameObject().setActive(false);
            ++after;  // the slice finishes; the routine ends at its next wait
            co_await engine::nextFrame();
            ++after;
        }
    };
    SelfStop* s = nullptr;
    f.scene(0, [&](engine::Scene& sc) { s = &sc.createObject("s").addComponent<SelfStop>(); });
    f.frames(5);
    EXPECT_EQ(s->after, 1);
    EXPECT_EQ(f.engine->routines().count(), 0u);
}

TEST_F(RoutineTest, SceneUnloadEndsEveryRoutine) {
    f.scene(1, [](engine::Scene&) {}, false);
    // A hundred waits of 0.1 s would take 10 s, so within these two frames it is the unload that
    // ends the routine.
    build(engine::WaitClock::RealTime, 0.1, 100);
    f.frames(1);
    EXPECT_EQ(f.engine->routines().count(), 1u);
    f.engine->loadScene(1);
    f.frames(1);
    EXPECT_EQ(f.engine->routines().count(), 0u);
}

// Holds what each of its routines saw, so a frame reused for another routine
// shows whether it came back clean.
class Counter : public Component {
public:
    std::vector<int> finals;
    engine::Routine count(int to) {
        int n = 0;
        std::string trail;  // something of the frame's own that must start empty
        while (n < to) {
            trail += 'x';
            ++n;
            co_await engine::nextFrame();
        }
        // Each turn adds one letter, so a clean frame records exactly the number asked for; text
        // left by an earlier routine would make it larger.
        finals.push_back(static_cast<int>(trail.size()));
    }
};

// Called below without being started, since the test needs just its frame, and when that is made
// and freed.
engine::Routine idle() { co_await engine::nextFrame(); }

TEST(RoutineFrames, FramesAreReusedCleanAndOutliveTheEngineSafely) {
    engine::Routine madeBefore = idle();  // no engine yet: an ordinary heap frame
    engine::Routine leftOver;
    {
        EngineFixture f;
        Counter* c = nullptr;
        f.load([&](engine::Scene& s) { c = &s.createObject("C").addComponent<Counter>(); });
        // One after another, each in a frame the one before left behind.
        for (int to : {3, 1, 4, 2}) {
            c->startRoutine(c->count(to));
            // The longest count waits four times, so six frames let each routine finish and hand
            // back its frame before the next begins.
            f.frames(6);
        }
        EXPECT_EQ(c->finals, (std::vector<int>{3, 1, 4, 2}));
        EXPECT_GE(f.engine->routines().frames().kept(), 1u);
        leftOver = idle();  // made from the shelf, freed after the engine has gone
    }
}

TEST(RandomTest, InjectedSourceDrivesRangesAndIntRangeExcludesItsTop) {
    EngineFixture f(std::make_unique<engine::SequenceRandomSource>(std::vector<float>{0.0f, 1.0f, 0.5f}));
    // The source yields 0, 1 and 0.5 in turn. A draw of 1 would land on 10, which the int range
    // leaves out, so 9 is expected; the float range gives 2 + 0.5 * 2 = 3.
    EXPECT_EQ(engine::Random::range(0, 10), 0);
    EXPECT_EQ(engine::Random::range(0, 10), 9);
    EXPECT_FLOAT_EQ(engine::Random::range(2.0f, 4.0f), 3.0f);
}

TEST(InputTest, TappedKeyIsDownForExactlyOneFrame) {
    EngineFixture f;
    f.scene(0, [](engine::Scene&) {});
    f.engine->input().queueKeyTap(engine::Key::Q);
    f.frames(1);
    EXPECT_TRUE(engine::Input::getKeyDown(engine::Key::Q));
    f.frames(1);
    // The second frame is the one of the release, so getKeyUp holds here, and by the third the key
    // is no longer held.
    EXPECT_FALSE(engine::Input::getKeyDown(engine::Key::Q));
    EXPECT_TRUE(engine::Input::getKeyUp(engine::Key::Q));
    f.frames(1);
    EXPECT_FALSE(engine::Input::getKey(engine::Key::Q));
}

TEST(MainThreadQueueTest, WorkPostedFromAnotherThreadRunsInTheNextFrame) {
    EngineFixture f;
    f.scene(0, [](engine::Scene&) {});
    std::thread::id ranOn;
    std::thread worker([&] { f.engine->mainThread().post([&] { ranOn = std::this_thread::get_id(); }); });
    // Joined before ranOn is read, so the post has been made and the worker is finished.
    worker.join();
    // A default id stands for no thread, so this shows that posting did not run the work.
    EXPECT_EQ(ranOn, std::thread::id());
    f.frames(1);
    EXPECT_EQ(ranOn, std::this_thread::get_id());
}

}  // namespace
