#include "engine/ui/floating_joystick.hpp"

#include <gtest/gtest.h>

#include "engine/ui/canvas_group.hpp"
#include "tests/engine/ui/ui_test_support.hpp"

namespace uitest {
namespace {

// A stick area on the left half; the ring is 200 units wide (radius 100 px at 1920×1080).
class JoystickTest : public UiTest {
protected:
    void SetUp() override {
        load([&](Scene& s) {
            GameObject& canvas = makeCanvas(s);
            GameObject& area = makeImageBox(s, canvas, "MoveArea", {0, 0, 960, 1080});
            auto& stick = area.addComponent<engine::FloatingJoystick>();
            GameObject& ring = makeBox(s, area, "Ring", {100, 780, 200, 200});
            ring.getComponent<engine::RectTransform>()->pivot = {0.5f, 0.5f};
            GameObject& knob = makeBox(s, ring, "Knob", {0, 0, 80, 80});
            auto* knobRect = knob.getComponent<engine::RectTransform>();
            knobRect->anchorMin = knobRect->anchorMax = knobRect->pivot = {0.5f, 0.5f};
            stick.background = ring.getComponent<engine::RectTransform>();
            stick.handle = knobRect;
            ring.addComponent<engine::CanvasGroup>();
            stick.look = ring.getComponent<engine::CanvasGroup>();
            stick.restAlpha = 0.4f;
            joystick = stick;
        });
        runFrames();
    }

    void hold(Vec2 from, Vec2 to) {
        events.pointerDown(0, from);
        runFrames();
        events.pointerMove(0, to);
        runFrames();
    }

    Handle<engine::FloatingJoystick> joystick;
};

TEST_F(JoystickTest, AppearsUnderTheThumbAndReadsTheDeflection) {
    const Vec2 press{500, 400};
    hold(press, press + Vec2(100, 0));  // full travel to the right
    EXPECT_NEAR(joystick->horizontal(), 1.0f, 1e-4f);
    EXPECT_NEAR(joystick->vertical(), 0.0f, 1e-4f);
    EXPECT_NEAR(centerOf(joystick->background->gameObject()).x, press.x, 0.5f);
    EXPECT_NEAR(centerOf(joystick->background->gameObject()).y, press.y, 0.5f);
    EXPECT_NEAR(centerOf(joystick->handle->gameObject()).x, press.x + 100, 0.5f);
}

TEST_F(JoystickTest, AxesAreClampedToTheDiscWithUpPositive) {
    struct Case {
        Vec2 move;  // pixels from the press
        float h, v;
    };
    const Case cases[] = {
        {{0, -300}, 0.0f, 1.0f},                    // far past the rim, upwards
        {{0, 100}, 0.0f, -1.0f},                    // down
        {{300, 300}, 0.70710677f, -0.70710677f},    // diagonal, clamped to length 1
        {{5, 0}, 0.0f, 0.0f},                       // inside the dead zone
        {{55, 0}, 0.5f, 0.0f},                      // halfway out of it: (0.55 - 0.1) / 0.9
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.move.x << "," << c.move.y);
        hold({500, 500}, Vec2(500, 500) + c.move);
        EXPECT_NEAR(joystick->horizontal(), c.h, 1e-4f);
        EXPECT_NEAR(joystick->vertical(), c.v, 1e-4f);
        events.pointerUp(0, Vec2(500, 500) + c.move);
        runFrames();
    }
}

TEST_F(JoystickTest, ReleasingReturnsToRestAndZero) {
    const Vec2 rest = centerOf(joystick->background->gameObject());
    hold({400, 300}, {450, 260});
    events.pointerUp(0, {450, 260});
    runFrames();
    EXPECT_EQ(joystick->horizontal(), 0.0f);
    EXPECT_EQ(joystick->vertical(), 0.0f);
    EXPECT_NEAR(centerOf(joystick->background->gameObject()).x, rest.x, 0.5f);
}

TEST_F(JoystickTest, TheRingWaitsDimmedAndTheKnobFollowsTheThumbWithinItsTravel) {
    // The knob stops short of the rim, as the rig has it; the ring is dim at rest.
    engine::CanvasGroup& look = *joystick->look;
    joystick->handleRange = 0.5f;
    EXPECT_FLOAT_EQ(look.alpha, 0.4f);

    const Vec2 press{450, 500};
    struct Case {
        Vec2 thumb;  // pixels from the press
        Vec2 knob;   // where the knob's centre is, from the press
    };
    const Case cases[] = {
        {{40, 0}, {20, 0}},       // inside the ring: half the thumb's way, at handleRange 0.5
        {{0, -100}, {0, -50}},    // at the rim
        {{300, 400}, {30, 40}},   // far out: along the drag, stopped at the travel
    };
    events.pointerDown(0, press);
    runFrames();
    EXPECT_FLOAT_EQ(look.alpha, 1.0f) << "the held ring is not shown at full strength";
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.thumb.x << "," << c.thumb.y);
        events.pointerMove(0, press + c.thumb);
        runFrames();
        // The ring stays where the thumb first landed; the knob moves inside it.
        EXPECT_NEAR(centerOf(joystick->background->gameObject()).x, press.x, 0.5f);
        EXPECT_NEAR(centerOf(joystick->background->gameObject()).y, press.y, 0.5f);
        EXPECT_NEAR(centerOf(joystick->handle->gameObject()).x, press.x + c.knob.x, 0.5f);
        EXPECT_NEAR(centerOf(joystick->handle->gameObject()).y, press.y + c.knob.y, 0.5f);
    }
    events.pointerUp(0, press + cases[2].thumb);
    runFrames();
    EXPECT_NEAR(centerOf(joystick->handle->gameObject()).x, centerOf(joystick->background->gameObject()).x, 0.5f);
    EXPECT_FLOAT_EQ(look.alpha, 0.4f);
}

TEST_F(JoystickTest, TouchesOutsideTheAreaDoNotMoveIt) {
    hold({1500, 500}, {1600, 500});
    EXPECT_EQ(joystick->horizontal(), 0.0f);
}

TEST_F(JoystickTest, AxesHeldByTheDriverWinUntilReleased) {
    engine->input().setHeldAxes(-0.5f, 1.0f);
    EXPECT_EQ(joystick->horizontal(), -0.5f);
    EXPECT_EQ(joystick->vertical(), 1.0f);
    engine->input().setHeldAxes(0, 0);
    EXPECT_EQ(joystick->horizontal(), 0.0f);
}

}  // namespace
}  // namespace uitest
