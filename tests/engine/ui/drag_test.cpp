/*
 * Checks how a press turns into a drag, using a panel that records drag callbacks and a button
 * inside it that counts clicks. A press on the button can end either way: short movement leaves
 * the click to the button, while longer movement hands the touch to the panel and cancels the
 * click. The recorder keeps the order of calls and the summed movement, so tests can compare both
 * after running frames.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/ui/button.hpp"
#include "engine/ui/event_handlers.hpp"
#include "tests/engine/ui/ui_test_support.hpp"

namespace uitest {
namespace {

// Writes down the drag events it gets, as a draggable panel would use them.
class DragRecorder : public engine::Component,
                     public engine::IBeginDragHandler,
                     public engine::IDragHandler,
                     public engine::IEndDragHandler {
public:
    std::vector<std::string> calls;
    // Sum of the deltas; it equals the full path only if no movement is lost, including the part
    // before the drag began.
    Vec2 moved{0, 0};
    Vec2 lastPosition{0, 0};

    void onBeginDrag(engine::PointerEventData&) override { calls.push_back("begin"); }
    void onDrag(engine::PointerEventData& d) override {
        calls.push_back("drag");
        moved += d.delta;
        lastPosition = d.position;
    }
    void onEndDrag(engine::PointerEventData&) override { calls.push_back("end"); }
};

// A draggable panel holding a button.
class DragTest : public UiTest {
protected:
    void SetUp() override {
        load([&](Scene& s) {
            GameObject& canvas = makeCanvas(s);
            GameObject& panel = makeImageBox(s, canvas, "Panel", {0, 0, 1000, 600});
            // The recorder sits on the panel, not on the button, so a drag that starts on the
            // button has to find its handler further up the hierarchy.
            recorder = panel.addComponent<DragRecorder>();
            GameObject& b = makeImageBox(s, panel, "Button", {100, 100, 300, 200});
            b.addComponent<engine::Button>().onClick.addListener([this] { ++clicks; });
            button = b;
        });
    }

    Handle<DragRecorder> recorder;
    Handle<GameObject> button;
    int clicks = 0;
    const Vec2 start{250, 200};
};

TEST_F(DragTest, SmallMovementsAreNotADrag) {
    // The straight-line distance counts: (6, 6) is about 8.5 px long, so the press stays a click.
    drag(start, start + Vec2(6, 6));  // under 10 px from the press
    EXPECT_TRUE(recorder->calls.empty());
    EXPECT_EQ(clicks, 1);
}

TEST_F(DragTest, ADragGoesToTheNearestDraggableAncestorWithItsDeltas) {
    drag(start, start + Vec2(80, -40), 4);
    ASSERT_FALSE(recorder->calls.empty());
    EXPECT_EQ(recorder->calls.front(), "begin");
    EXPECT_EQ(recorder->calls.back(), "end");
    // Every move gets a drag event, starting with the one that crossed the
    // threshold, and their deltas add up to the whole way.
    const auto drags = std::count(recorder->calls.begin(), recorder->calls.end(), "drag");
    // Four moves give four drag events, so the first move both begins the drag and is reported as
    // one.
    EXPECT_EQ(drags, 4);
    EXPECT_FLOAT_EQ(recorder->moved.x, 80);
    EXPECT_FLOAT_EQ(recorder->moved.y, -40);
    EXPECT_EQ(recorder->lastPosition, start + Vec2(80, -40));
}

TEST_F(DragTest, DraggingOffAButtonCancelsItsClick) {
    // Lifted back over the button, but the panel took the touch.
    events.pointerDown(0, start);
    runFrames();
    // 40 px is well past the threshold, so the panel takes over and the button stops being pressed
    // right away. Returning to the start point does not give the press back.
    events.pointerMove(0, start + Vec2(40, 0));
    runFrames();
    EXPECT_FALSE(button->getComponent<engine::Button>()->isPressed());
    events.pointerMove(0, start);
    events.pointerUp(0, start);
    runFrames();
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(recorder->calls.back(), "end");
}

TEST_F(DragTest, TwoFingersDragIndependently) {
    Handle<DragRecorder> other;
    GameObject& canvas = recorder->transform().parent()->gameObject();
    // Spans x 1100 to 1900, clear of the first panel, which ends at 1000.
    GameObject& right = makeImageBox(engine->scene(), canvas, "Right", {1100, 0, 800, 600});
    other = right.addComponent<DragRecorder>();

    // Inside the panel but outside its button, which starts at (100, 100).
    events.pointerDown(1, {50, 50});
    events.pointerDown(2, {1200, 50});
    runFrames();
    events.pointerMove(1, {50, 150});
    events.pointerMove(2, {1500, 50});
    runFrames();
    events.pointerUp(2, {1500, 50});
    runFrames();
    EXPECT_EQ(other->calls, (std::vector<std::string>{"begin", "drag", "end"}));
    // No "end" yet, because finger 1 is still down; finger 2's release must not finish this drag.
    EXPECT_EQ(recorder->calls, (std::vector<std::string>{"begin", "drag"}));
    EXPECT_EQ(other->moved, Vec2(300, 0));
    EXPECT_EQ(recorder->moved, Vec2(0, 100));
}

}  // namespace
}  // namespace uitest
