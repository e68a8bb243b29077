/*
 * Checks how a slider's value follows setValue, touches and range changes, and how the fill and
 * handle show it. SetUp builds one slider and records its change events in changes, so tests can
 * compare both the value and what listeners heard. Touch tests queue pointer events and then run
 * frames before reading the value. At full scale the value is the finger's distance along the 400
 * pixel track divided by 400.
 */
#include "engine/ui/slider.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "tests/engine/ui/ui_test_support.hpp"

namespace uitest {
namespace {

using engine::RectTransform;
using engine::Slider;

// A horizontal slider 400 px long at x 100..500, with a fill and a handle.
class SliderTest : public UiTest {
protected:
    void SetUp() override {
        load([&](Scene& s) {
            GameObject& canvas = makeCanvas(s);
            GameObject& o = makeImageBox(s, canvas, "Volume", {100, 100, 400, 40});
            auto& sl = o.addComponent<Slider>();
            GameObject& fill = makeImageBox(s, o, "Fill", {0, 0, 0, 0});
            auto& fillRect = *fill.getComponent<RectTransform>();
            // With no size of its own, the fill is as wide as the span between its anchors. That
            // span starts empty in x and covers the full height in y.
            fillRect.sizeDelta = {0, 0};
            fillRect.anchorMax = {0, 1};
            sl.fillRect = fillRect;
            GameObject& handle = makeImageBox(s, o, "Handle", {0, 0, 20, 40});
            sl.handleRect = handle.getComponent<RectTransform>();
            sl.onValueChanged.addListener([this](float v) { changes.push_back(v); });
            slider = sl;
        });
    }

    Handle<Slider> slider;
    std::vector<float> changes;
    // Half way down the slider, which covers y 100..140.
    const float y = 120;
};

TEST_F(SliderTest, ValuesAreKeptInTheRange) {
    struct Case {
        float min, max;
        bool whole;
        float set, expected;
    };
    // With whole numbers on, 3.6 rounds to 4. A range of 5..5 holds a single value, so any finite
    // number set there reads as 5.
    const Case cases[] = {
        {0, 1, false, 0.25f, 0.25f},  {0, 1, false, -3, 0},        {0, 1, false, 1.5f, 1},
        {-10, 10, false, -20, -10},   {0, 10, true, 3.6f, 4},       {0, 10, true, 42, 10},
        {5, 5, false, 1, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.set) + " in " + std::to_string(c.min) + ".." + std::to_string(c.max));
        slider->minValue = c.min;
        slider->maxValue = c.max;
        slider->wholeNumbers = c.whole;
        slider->setValue(c.set);
        EXPECT_FLOAT_EQ(slider->value(), c.expected);
    }
}

TEST_F(SliderTest, FiresOnlyWhenTheValueChanges) {
    slider->setValue(0.5f);
    slider->setValue(0.5f);
    // 2 is clamped to 1 before it is compared, so 1 is what listeners get. The 3 that follows
    // clamps to the same 1 and fires nothing.
    slider->setValue(2);
    slider->setValue(3);  // still clamped to 1
    EXPECT_EQ(changes, (std::vector<float>{0.5f, 1}));
    // Moves the value but tells no listener, so changes keeps its two entries.
    slider->setValueWithoutNotify(0.2f);
    EXPECT_FLOAT_EQ(slider->value(), 0.2f);
    EXPECT_EQ(changes.size(), 2u);
}

TEST_F(SliderTest, NarrowingTheRangeClampsTheValueRead) {
    slider->maxValue = 10;
    slider->setValue(8);
    // Shrinking the range after the value was set must not leave 8 readable. It reads as 5, the
    // new end, so the normalized value is 1.
    slider->maxValue = 5;
    EXPECT_FLOAT_EQ(slider->value(), 5);
    EXPECT_FLOAT_EQ(slider->normalizedValue(), 1);
}

TEST_F(SliderTest, NaNIsRefusedWithADebugLine) {
    slider->setValue(0.3f);
    slider->setValue(std::numeric_limits<float>::quiet_NaN());
    // The old value stays. Clamping can't be trusted to catch NaN, since comparisons with it are
    // false.
    EXPECT_FLOAT_EQ(slider->value(), 0.3f);
    EXPECT_EQ(log().lines.size(), 1u);
}

TEST_F(SliderTest, PressingAndDraggingFollowTheFinger) {
    // The press alone sets the value: 200 is 100 pixels along the 400, giving 0.25.
    events.pointerDown(0, {200, y});
    runFrames();
    EXPECT_FLOAT_EQ(slider->value(), 0.25f);
    // A slider follows the very first pixels of movement: no drag threshold.
    events.pointerMove(0, {204, y});
    runFrames();
    // 104 pixels along gives 0.26, so a move of 4 pixels is enough to count.
    EXPECT_FLOAT_EQ(slider->value(), 0.26f);
    // Leaving the slider's rectangle keeps dragging it, up to its end.
    events.pointerMove(0, {400, y + 300});
    runFrames();
    // Only x matters on a horizontal slider: 300 of 400 pixels gives 0.75, however far below it
    // the finger is.
    EXPECT_FLOAT_EQ(slider->value(), 0.75f);
    events.pointerMove(0, {900, y});
    runFrames();
    EXPECT_FLOAT_EQ(slider->value(), 1);
    events.pointerUp(0, {900, y});
    runFrames();
    events.pointerMove(0, {100, y});  // no longer held
    runFrames();
    EXPECT_FLOAT_EQ(slider->value(), 1);
    // One entry for each step that changed the value. The release at the same spot and the move
    // after it add none.
    EXPECT_EQ(changes, (std::vector<float>{0.25f, 0.26f, 0.75f, 1}));
}

TEST_F(SliderTest, LiftingElsewhereTakesTheValueWhereTheFingerLeft) {
    // A fast swipe can arrive as a down and an up with no move between them.
    events.pointerDown(0, {200, y});
    events.pointerUp(0, {400, y});
    // Both events are handled in this one call, so the position of the release has to be used, not
    // just that of the press: 300 of 400 is 0.75.
    runFrames();
    EXPECT_FLOAT_EQ(slider->value(), 0.75f);
}

TEST_F(SliderTest, DirectionAndScaleAreFollowed) {
    slider->direction = Slider::Direction::RightToLeft;
    // Counted from the right end: 500 - 400 is 100 of 400 pixels, so 0.25.
    drag({450, y}, {400, y});
    EXPECT_FLOAT_EQ(slider->value(), 0.25f);

    // The canvas scale moves the slider on a smaller screen; the value follows what is seen.
    engine->screen().setSize(960, 540);
    slider->direction = Slider::Direction::LeftToRight;
    tap({150, 60});  // half way along 50..250
    EXPECT_FLOAT_EQ(slider->value(), 0.5f);
}

TEST_F(SliderTest, ALockedSliderDoesNotMove) {
    slider->interactable = false;
    // The drag starts on the slider and would end at 0.875 if it were unlocked. Locked, it changes
    // no value and fires no event.
    drag({200, y}, {450, y});
    EXPECT_FLOAT_EQ(slider->value(), 0);
    EXPECT_TRUE(changes.empty());
}

TEST_F(SliderTest, FillAndHandleShowTheValue) {
    slider->setValue(0.75f);
    const auto* fill = slider->fillRect.get();
    const auto* handle = slider->handleRect.get();
    // Three quarters of the 400 pixel track is 300.
    EXPECT_FLOAT_EQ(fill->screenRect().width, 300);
    // The track starts at 100 and the value lies 300 further on. The handle's left edge sits
    // there, so its centre is another 10, half its width of 20.
    EXPECT_FLOAT_EQ(handle->screenRect().center().x, 100 + 300 + 10);
}

}  // namespace
}  // namespace uitest
