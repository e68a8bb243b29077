/*
 * Tests the event system itself, with a single button as the target: one instance per engine,
 * input held back until a frame runs, presses dropped when a scene is replaced, and unusable
 * positions hitting nothing. The button's click count shows what got through the queue.
 */
#include "engine/ui/event_system.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/ui/button.hpp"
#include "tests/engine/ui/ui_test_support.hpp"

namespace uitest {
namespace {

using engine::Button;

class EventSystemTest : public UiTest {
protected:
    void SetUp() override {
        load([&](Scene& s) {
            GameObject& b = makeImageBox(s, makeCanvas(s), "Button", {0, 0, 200, 200});
            b.addComponent<Button>().onClick.addListener([this] { ++clicks; });
        });
    }
    int clicks = 0;
};

TEST_F(EventSystemTest, InstallingAgainGivesTheSameSystem) {
    // Compares addresses: a second install must hand back the existing system, or queued input and
    // held pointers would be split between two.
    EXPECT_EQ(&engine::EventSystem::install(*engine), &events);
    EXPECT_EQ(engine->findSystem<engine::EventSystem>(), &events);
}

TEST_F(EventSystemTest, InputWaitsForTheNextFrame) {
    events.pointerDown(0, {100, 100});
    events.pointerUp(0, {100, 100});
    EXPECT_EQ(clicks, 0);
    runFrames();
    EXPECT_EQ(clicks, 1);
}

TEST_F(EventSystemTest, AFingerHeldAcrossASceneLoadClicksNothing) {
    events.pointerDown(0, {100, 100});
    runFrames();
    EXPECT_TRUE(events.isPointerDown(0));
    // Replaces the scene while the finger is down. The old press must not carry over to the new
    // button at the same spot.
    engine->loadScene(0);
    runFrames();
    events.pointerUp(0, {100, 100});
    runFrames();
    EXPECT_EQ(clicks, 0);
    EXPECT_FALSE(events.isPointerDown(0));
    EXPECT_TRUE(log().lines.empty());
    tap({100, 100});
    EXPECT_EQ(clicks, 1);  // the new scene's button works
}

TEST_F(EventSystemTest, PositionsOffTheScreenOrNotANumberHitNothing) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (Vec2 p : {Vec2(-50, -50), Vec2(1e9f, 1e9f), Vec2(nan, 100), Vec2(100, nan)}) {
        // Asks the hit test directly, then sends a full tap, so both the lookup and the queued
        // path meet the bad position.
        EXPECT_EQ(events.raycast(p), nullptr);
        tap(p);
    }
    EXPECT_EQ(clicks, 0);
}

}  // namespace
}  // namespace uitest
