/*
 * Checks how anchors, pivots, offsets, canvas scale and object scale turn into rectangles on the
 * screen. Layout is worked out in canvas units, inside the parent's rectangle, then multiplied by
 * the canvas scale to give pixels. The canvas is designed for 1920 by 1080, where the scale is 1,
 * so at that size units and pixels are the same. Tests set fields or the screen size and read the
 * rectangle straight back, without running a frame, so results must follow the current values.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/ui/canvas.hpp"
#include "engine/ui/rect_transform.hpp"
#include "tests/engine/ui/ui_test_support.hpp"

namespace uitest {
namespace {

using engine::Canvas;
using engine::RectTransform;

// Allows a thousandth of a pixel for float rounding, since scales such as 2/3 have no exact value.
void expectRectNear(const Rect& actual, const Rect& expected) {
    constexpr float eps = 1e-3f;
    EXPECT_NEAR(actual.x, expected.x, eps);
    EXPECT_NEAR(actual.y, expected.y, eps);
    EXPECT_NEAR(actual.width, expected.width, eps);
    EXPECT_NEAR(actual.height, expected.height, eps);
}

class RectLayoutTest : public UiTest {};

// The layout fields are in canvas units or fractions, while the expected rectangle is in pixels,
// so the two differ once the scale isn't 1.
struct LayoutCase {
    const char* what;
    int screenW, screenH;
    // Anchors are fractions of the parent, with y growing downward. anchoredPosition runs from the
    // anchor to the pivot, and sizeDelta is added to the span between the anchors, so with both
    // anchors at one point it is the size itself.
    Vec2 anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta;
    Rect expected;  // screen pixels, top-left origin
};

TEST_F(RectLayoutTest, PlacesAnElementDirectlyOnTheCanvas) {
    const float s = std::sqrt(2400.0f / 1920.0f);  // 2400×1080: only the width grew
    // For the bottom-right case the pivot lands at 1910, 1070, and taking off 100 by 50 gives
    // 1810, 1020. With margins, 1920 - 40 leaves 1880, centred with 20 on each side. At 1280x720
    // the scale is 2/3, so 300 units become 200 pixels starting at 640 - 100 = 540. A width of -30
    // is held at 0.
    const LayoutCase cases[] = {
        {"centred point, centred pivot", 1920, 1080, {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {0, 0}, {200, 100},
         {860, 490, 200, 100}},
        {"top-left corner, moved down-right", 1920, 1080, {0, 0}, {0, 0}, {0, 0}, {10, 20}, {100, 50},
         {10, 20, 100, 50}},
        {"bottom-right corner, pivot bottom-right", 1920, 1080, {1, 1}, {1, 1}, {1, 1}, {-10, -10}, {100, 50},
         {1810, 1020, 100, 50}},
        {"pivot off the anchor point", 1920, 1080, {.5f, .5f}, {.5f, .5f}, {0, 1}, {0, 0}, {200, 100},
         {960, 440, 200, 100}},
        {"stretched over the canvas", 1920, 1080, {0, 0}, {1, 1}, {.5f, .5f}, {0, 0}, {0, 0}, {0, 0, 1920, 1080}},
        {"stretched with margins", 1920, 1080, {0, 0}, {1, 1}, {.5f, .5f}, {0, 0}, {-40, -20},
         {20, 10, 1880, 1060}},
        {"bar stretched along the top", 1920, 1080, {0, 0}, {1, 0}, {.5f, 0}, {0, 0}, {0, 100}, {0, 0, 1920, 100}},
        {"size shrunk below zero", 1920, 1080, {0, 0}, {0, 0}, {0, 0}, {5, 5}, {-30, 10}, {5, 5, 0, 10}},
        {"centred point at 1280x720", 1280, 720, {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {0, 0}, {300, 150},
         {540, 310, 200, 100}},
        {"offset from a corner at 1280x720", 1280, 720, {0, 0}, {0, 0}, {0, 0}, {30, 60}, {90, 45},
         {20, 40, 60, 30}},
        {"stretched at 1280x720", 1280, 720, {0, 0}, {1, 1}, {.5f, .5f}, {0, 0}, {0, 0}, {0, 0, 1280, 720}},
        {"fixed size on a wide phone", 2400, 1080, {0, 0}, {0, 0}, {0, 0}, {100, 0}, {100, 100},
         {100 * s, 0, 100 * s, 100 * s}},
    };
    Handle<RectTransform> rt;
    load([&](Scene& sc) {
        GameObject& canvas = makeCanvas(sc);
        // One box serves all the cases. Its starting rectangle doesn't matter, because each case
        // overwrites all five layout fields.
        rt = makeBox(sc, canvas, "Box", {0, 0, 0, 0}).getComponent<RectTransform>();
    });
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        engine->screen().setSize(c.screenW, c.screenH);
        rt->anchorMin = c.anchorMin;
        rt->anchorMax = c.anchorMax;
        rt->pivot = c.pivot;
        rt->anchoredPosition = c.anchoredPosition;
        rt->sizeDelta = c.sizeDelta;
        expectRectNear(rt->screenRect(), c.expected);
    }
}

TEST_F(RectLayoutTest, CanvasScaleBlendsWidthAndHeightInLogSpace) {
    struct Case {
        int w, h;
        float match;
        float expected;
    };
    // The scale is the width ratio to the power 1 - match, times the height ratio to the power
    // match. For 2400x1080 at 0.5 that is the root of 1.25 times 1, about 1.118. Match 0 uses
    // width alone and match 1 height alone. In portrait, 0.5625 times 1.7778 is 1.
    const Case cases[] = {
        {1920, 1080, 0.5f, 1.0f},
        {1280, 720, 0.5f, 2.0f / 3.0f},
        {3840, 2160, 0.5f, 2.0f},
        // A plain average of the ratios would give 1.125 here.
        {2400, 1080, 0.5f, std::sqrt(1.25f)},
        {1080, 1920, 0.5f, 1.0f},  // portrait: the two ratios cancel out
        {2400, 1080, 0.0f, 1.25f},
        {2400, 1080, 1.0f, 1.0f},
    };
    Handle<Canvas> canvas;
    load([&](Scene& sc) { canvas = makeCanvas(sc).getComponent<Canvas>(); });
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h) + " match " + std::to_string(c.match));
        engine->screen().setSize(c.w, c.h);
        canvas->matchWidthOrHeight = c.match;
        EXPECT_NEAR(canvas->scaleFactor(), c.expected, 1e-5f);
        // The canvas size is in units and has to fill the screen once scaled: at 1280x720 it is
        // 1920 units wide, and 1920 times 2/3 is 1280.
        EXPECT_NEAR(canvas->size().x * canvas->scaleFactor(), static_cast<float>(c.w), 1e-2f);
    }
}

TEST_F(RectLayoutTest, ChildrenAreLaidOutInsideTheirParent) {
    Handle<RectTransform> rightHalf, centred, underPlainObject, canvasRect;
    load([&](Scene& sc) {
        GameObject& canvas = makeCanvas(sc);
        canvasRect = canvas.getComponent<RectTransform>();
        GameObject& panel = makeBox(sc, canvas, "Panel", {100, 100, 400, 200});

        // The anchors span the right half of the panel, x 300..500 at full height. With no size
        // added, that span is the whole rectangle.
        auto& half = sc.createObject("RightHalf", &panel.transform()).addComponent<RectTransform>();
        half.anchorMin = {0.5f, 0};
        half.anchorMax = {1, 1};
        half.sizeDelta = {0, 0};
        rightHalf = half;

        // Anchors and pivot keep their defaults, which are the middle. The panel's centre is 300,
        // 200, the offset moves it to 310, 220, and half the size off gives 285, 195.
        auto& c = sc.createObject("Centred", &panel.transform()).addComponent<RectTransform>();
        c.anchoredPosition = {10, 20};
        c.sizeDelta = {50, 50};
        centred = c;

        // A grouping object without a RectTransform: its children follow the canvas.
        GameObject& group = sc.createObject("Group", &panel.transform());
        // Placed at 10, 10 from the canvas corner, not from the panel at 100, 100, even though the
        // panel is further up the same branch.
        underPlainObject = makeBox(sc, group, "Loose", {10, 10, 50, 50}).getComponent<RectTransform>();
    });
    expectRectNear(rightHalf->screenRect(), {300, 100, 200, 200});
    expectRectNear(centred->screenRect(), {285, 195, 50, 50});
    // rect() is measured from the element's own pivot, so a centred pivot gives a corner at minus
    // half the size.
    expectRectNear(centred->rect(), {-25, -25, 50, 50});
    expectRectNear(underPlainObject->screenRect(), {10, 10, 50, 50});
    // The canvas's own element is the screen, whatever its fields say.
    expectRectNear(canvasRect->screenRect(), {0, 0, 1920, 1080});

    // The scale drops to 2/3, so position and size shrink alike: x 300 becomes 200, y 100 becomes
    // 66.67 and 200 becomes 133.33.
    engine->screen().setSize(1280, 720);
    expectRectNear(rightHalf->screenRect(), {200, 66.6667f, 133.3333f, 133.3333f});
}

TEST_F(RectLayoutTest, ScaleShrinksAboutThePivotAndCarriesToChildren) {
    Handle<GameObject> centred, panel;
    Handle<RectTransform> child;
    load([&](Scene& sc) {
        GameObject& canvas = makeCanvas(sc);
        GameObject& c = sc.createObject("Centred", &canvas.transform());
        c.addComponent<RectTransform>().sizeDelta = {200, 100};
        centred = c;
        GameObject& p = makeBox(sc, canvas, "Panel", {100, 100, 400, 200});
        panel = p;
        child = makeBox(sc, p, "Child", {100, 100, 100, 100}).getComponent<RectTransform>();
    });
    // The pivot stays at the screen centre, 960, 540. The halved size of 100 by 50 then reaches 50
    // and 25 to each side, so the corner is 910, 515.
    centred->transform().setLocalScale({0.5f, 0.5f, 1});
    expectRectNear(centred->getComponent<RectTransform>()->screenRect(), {910, 515, 100, 50});
    // Scale does not change the layout size, only where it ends up.
    expectRectNear(centred->getComponent<RectTransform>()->rect(), {-100, -50, 200, 100});

    panel->transform().setLocalScale({0.5f, 0.5f, 1});  // pivot at the panel's top-left
    // The child's corner lies 100 from the panel's pivot on each axis. Halved, that puts it at 100
    // + 50 = 150, and its size halves as well.
    expectRectNear(child->screenRect(), {150, 150, 50, 50});

    // The axes scale on their own: x is 100 + 100 * 2 = 300 with width 200, and y is 100 + 100 *
    // 0.25 = 125 with height 25.
    panel->transform().setLocalScale({2, 0.25f, 1});
    expectRectNear(child->screenRect(), {300, 125, 200, 25});

    panel->transform().setLocalScale({0, 0, 1});
    expectRectNear(child->screenRect(), {100, 100, 0, 0});
    // An empty rectangle contains no point, not even its own corner, so an element scaled to
    // nothing can't be hit.
    EXPECT_FALSE(child->screenRect().contains(Vec2(100, 100)));
}

TEST_F(RectLayoutTest, ScreenKeepsItsSizeWhenGivenANonPositiveOne) {
    engine->screen().setSize(1280, 720);
    // Dropped here so that the count below covers the refused call alone.
    log().lines.clear();
    engine->screen().setSize(0, 720);
    EXPECT_EQ(engine->screen().width(), 1280);
    EXPECT_EQ(engine->screen().height(), 720);
    EXPECT_EQ(log().lines.size(), 1u);
}

}  // namespace
}  // namespace uitest
