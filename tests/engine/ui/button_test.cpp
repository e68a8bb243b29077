/*
 * Drives two buttons with raw pointer events and counts clicks through listeners that bump
 * counters in the fixture. Pointer calls are queued on the shared event system and take effect
 * when frames run, so each test sends input, runs frames and then reads the counters or isPressed.
 * Scene objects are reached through handles, which a rebuild points at the new objects. Together
 * the tests pin down when a press becomes a click, who owns a press while several fingers are
 * down, and what ends one early.
 */
#include <gtest/gtest.h>

#include <functional>

#include "engine/ui/button.hpp"
#include "engine/ui/canvas_group.hpp"
#include "engine/ui/text.hpp"
#include "tests/engine/ui/ui_test_support.hpp"

namespace uitest {
namespace {

using engine::Button;

// Two buttons side by side, one with a label, and room around them.
class ButtonTest : public UiTest {
protected:
    void SetUp() override { build(); }

    void build() {
        // Reset here as well as in the initialisers, because one test calls build again for each
        // case.
        clicksA = clicksB = 0;
        load([&](Scene& s) {
            GameObject& canvas = makeCanvas(s);
            GameObject& a = makeImageBox(s, canvas, "A", {100, 100, 200, 100});
            a.addComponent<Button>().onClick.addListener([this] { ++clicksA; });
            GameObject& label = makeBox(s, a, "Label", {10, 10, 100, 40});
            label.addComponent<engine::Text>().text = "Play";
            GameObject& b = makeImageBox(s, canvas, "B", {400, 100, 200, 100});
            b.addComponent<Button>().onClick.addListener([this] { ++clicksB; });
            buttonA = a;
            buttonB = b;
            labelA = label;
        });
    }

    Button& button(Handle<GameObject>& o) { return *o->getComponent<Button>(); }

    Handle<GameObject> buttonA, buttonB, labelA;
    int clicksA = 0, clicksB = 0;
    // inA and inB are the centres of the two boxes. The label starts 10 units inside A, so it
    // covers 110 to 210 by 110 to 150 and onLabel is its centre.
    const Vec2 inA{200, 150}, onLabel{160, 130}, inB{500, 150}, outside{1000, 800};
};

TEST_F(ButtonTest, ClickNeedsTheUpOverThePressedButton) {
    struct Case {
        const char* what;
        Vec2 down, up;
        int expectedA, expectedB;
    };
    const Case cases[] = {
        {"down and up on it", inA, inA, 1, 0},
        {"moved a little within it", inA, inA + Vec2(30, 20), 1, 0},
        {"pressed on its label, lifted on it", onLabel, inA, 1, 0},
        {"pressed on it, lifted on its label", inA, onLabel, 1, 0},
        {"slid off it", inA, outside, 0, 0},
        {"slid onto the other button", inA, inB, 0, 0},
        {"slid onto it from outside", outside, inA, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        clicksA = clicksB = 0;
        events.pointerDown(0, c.down);
        runFrames();
        // Passes through the midpoint so that the pointer travels rather than jumps; for the slide
        // off A that is (600, 475), already clear of both buttons.
        events.pointerMove(0, (c.down + c.up) * 0.5f);
        runFrames();
        events.pointerUp(0, c.up);
        runFrames();
        EXPECT_EQ(clicksA, c.expectedA);
        EXPECT_EQ(clicksB, c.expectedB);
    }
}

TEST_F(ButtonTest, DownAndUpInOneFrameStillClick) {
    // Both events wait in the queue for the same frame, so a click can't depend on a frame having
    // seen the button held.
    events.pointerDown(0, inA);
    events.pointerUp(0, inA);
    runFrames();
    EXPECT_EQ(clicksA, 1);
}

TEST_F(ButtonTest, IsPressedOnlyWhileHeld) {
    events.pointerDown(0, inA);
    runFrames();
    EXPECT_TRUE(button(buttonA).isPressed());
    EXPECT_FALSE(button(buttonB).isPressed());
    // The release lands off the button, yet it must still end the pressed state.
    events.pointerUp(0, outside);
    runFrames();
    EXPECT_FALSE(button(buttonA).isPressed());
}

TEST_F(ButtonTest, ALockedButtonIgnoresTheTouchButKeepsItFromWhatIsBehind) {
    struct Case {
        const char* what;
        std::function<void(GameObject& a)> lock;
        // 0 when the locked button still absorbs the tap, 1 when the tap passes through to the
        // button behind.
        int expectedUnder;
    };
    const Case cases[] = {
        {"its own flag", [](GameObject& a) { a.getComponent<Button>()->interactable = false; }, 0},
        {"a group on it", [](GameObject& a) { a.addComponent<engine::CanvasGroup>().interactable = false; }, 0},
        {"a group that also lets touches through",
         [](GameObject& a) {
             auto& g = a.addComponent<engine::CanvasGroup>();
             g.interactable = false;
             g.blocksRaycasts = false;
         },
         1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh scene for each case, otherwise the previous lock and the previous Under button
        // would still be there.
        build();
        int clicksUnder = 0;
        GameObject& canvas = buttonA->transform().parent()->gameObject();
        GameObject& under = makeImageBox(engine->scene(), canvas, "Under", {100, 100, 200, 100});
        under.addComponent<Button>().onClick.addListener([&] { ++clicksUnder; });
        // Under was added later and would lie in front of A; moving A to the end puts it on top,
        // so the tap meets the locked button first.
        buttonA->transform().setAsLastSibling();
        c.lock(*buttonA);
        tap(inA);
        EXPECT_EQ(clicksA, 0);
        EXPECT_EQ(clicksUnder, c.expectedUnder);
        EXPECT_FALSE(button(buttonA).isPressed());
    }
}

TEST_F(ButtonTest, ListenersMayRemoveThemselvesHideOrDestroyTheButton) {
    Button& a = button(buttonA);
    int once = 0;
    // Declared before the listener and captured by reference, because the id is known only once
    // addListener returns. A copy would still hold 0 when the click comes.
    engine::ListenerId self = 0;
    self = a.onClick.addListener([&] {
        ++once;
        a.onClick.removeListener(self);
    });
    tap(inA);
    tap(inA);
    EXPECT_EQ(once, 1);
    // The fixture's own listener ran on both taps, so a removal in the middle of the first call
    // did not disturb it.
    EXPECT_EQ(clicksA, 2);

    a.onClick.addListener([&] { buttonA->setActive(false); });
    tap(inA);
    EXPECT_EQ(clicksA, 3);
    tap(inA);
    EXPECT_EQ(clicksA, 3);  // hidden: no longer there to tap

    // Destroys the button from inside its own click. The click still counts once, and the handle
    // reads as empty afterwards.
    button(buttonB).onClick.addListener([&] { engine::destroy(*buttonB); });
    tap(inB);
    EXPECT_EQ(clicksB, 1);
    EXPECT_FALSE(buttonB);
    tap(inB);
    EXPECT_EQ(clicksB, 1);
}

TEST_F(ButtonTest, APressOutlivingItsButtonEndsQuietly) {
    events.pointerDown(0, inA);
    runFrames();
    // The frame after this lets the destruction take effect while the finger is still down, so the
    // later up refers to a press whose target is gone.
    engine::destroy(*buttonA);
    runFrames();
    events.pointerUp(0, inA);
    runFrames();
    EXPECT_EQ(clicksA, 0);
    EXPECT_TRUE(log().lines.empty());
}

TEST_F(ButtonTest, EachFingerClicksWhatItPressed) {
    // Both down, lifted in the other order.
    events.pointerDown(1, inA);
    events.pointerDown(2, inB);
    runFrames();
    EXPECT_TRUE(button(buttonA).isPressed());
    EXPECT_TRUE(button(buttonB).isPressed());
    events.pointerUp(2, inB);
    runFrames();
    EXPECT_EQ(clicksB, 1);
    // Presses are kept per pointer id: lifting finger 2 leaves finger 1's press on A untouched.
    EXPECT_TRUE(button(buttonA).isPressed());
    events.pointerUp(1, inA);
    runFrames();
    EXPECT_EQ(clicksA, 1);

    // A finger that pressed A and is lifted over B clicks neither, while the
    // finger that pressed B still clicks it.
    events.pointerDown(1, inA);
    events.pointerDown(2, inB);
    runFrames();
    events.pointerMove(1, inB);
    events.pointerUp(1, inB);
    runFrames();
    EXPECT_EQ(clicksA, 1);
    EXPECT_EQ(clicksB, 1);
    // Finger 1 was lifted over B, but B's press belongs to finger 2 and has to survive that.
    EXPECT_TRUE(button(buttonB).isPressed());
    events.pointerUp(2, inB);
    runFrames();
    EXPECT_EQ(clicksB, 2);
}

TEST_F(ButtonTest, UnpairedPointerInputIsReportedAndSurvived) {
    // Pointer 7 was never pressed, so its up is logged once and clicks nothing.
    events.pointerUp(7, inA);
    runFrames();
    EXPECT_EQ(log().lines.size(), 1u);
    EXPECT_EQ(clicksA, 0);

    // A second down without an up abandons the first press: no click for it.
    events.pointerDown(0, inA);
    events.pointerDown(0, inB);
    events.pointerUp(0, inB);
    runFrames();
    // A running total: one line from the stray up of pointer 7 and one from the doubled down.
    EXPECT_EQ(log().lines.size(), 2u);
    EXPECT_EQ(clicksA, 0);
    EXPECT_FALSE(button(buttonA).isPressed());
    EXPECT_EQ(clicksB, 1);
}

TEST_F(ButtonTest, ACancelledTouchClicksNothing) {
    events.pointerDown(0, inA);
    runFrames();
    // Cancelling ends the press at once. The late up that follows adds no log line, unlike the up
    // of a pointer that was never down.
    events.pointerCancel(0);
    runFrames();
    EXPECT_FALSE(button(buttonA).isPressed());
    events.pointerUp(0, inA);  // the platform may still send the up
    runFrames();
    EXPECT_EQ(clicksA, 0);
    EXPECT_TRUE(log().lines.empty());
}

}  // namespace
}  // namespace uitest
