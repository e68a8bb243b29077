/*
 * Tests how a UI scene is turned into a flat list of quads and text runs for drawing. Each test
 * loads canvases and elements, builds the list through the event system, and checks the items for
 * order, rectangle, colour and geometry. Quads refer to ranges in a shared vertex array, so shapes
 * such as partial fills and sliced frames are judged by the area and bounds of their triangles.
 * Positions are in screen pixels with y growing downwards.
 */
#include "engine/render/ui_draw_list.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <variant>

#include "engine/core/game_object.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/canvas_group.hpp"
#include "engine/ui/sprite.hpp"
#include "engine/ui/text.hpp"
#include "engine/ui/ui_draw_list_builder.hpp"
#include "tests/engine/ui/ui_test_support.hpp"

namespace uitest {
namespace {

using engine::Image;
using engine::UiDrawList;

// The area the quad's triangles cover, and their bounds.
struct Cover {
    // The bounds start inside out, so the first vertex replaces all four.
    float area = 0, minX = 1e9f, minY = 1e9f, maxX = -1e9f, maxY = -1e9f;
};
// Reads the quad's vertices as separate triangles, three at a time. Overlapping triangles are
// counted twice, so a matching area together with matching bounds also speaks against overlaps and
// gaps.
Cover coverOf(const UiDrawList& list, const UiDrawList::Quad& q) {
    Cover c;
    for (size_t i = q.firstVertex; i + 3 <= q.firstVertex + q.vertexCount; i += 3) {
        const auto &a = list.vertices[i], &b = list.vertices[i + 1], &d = list.vertices[i + 2];
        // Half the cross product of two edges; abs makes the winding irrelevant. For (0,0),
        // (50,0), (0,100) it is |50 * 100 - 0 * 0| / 2 = 2500.
        c.area += std::abs((b.x - a.x) * (d.y - a.y) - (d.x - a.x) * (b.y - a.y)) * 0.5f;
        for (const auto* v : {&a, &b, &d}) {
            c.minX = std::min(c.minX, v->x);
            c.maxX = std::max(c.maxX, v->x);
            c.minY = std::min(c.minY, v->y);
            c.maxY = std::max(c.maxY, v->y);
        }
    }
    return c;
}

class UiDrawListTest : public UiTest {};

TEST_F(UiDrawListTest, ListsWhatShowsInDrawOrderWithItsColourAndText) {
    load([&](Scene& s) {
        // The canvas that draws last is created first, so creation order alone could not give the
        // expected result.
        GameObject& top = makeCanvas(s, "Top", 5);
        makeImageBox(s, top, "Over", {0, 0, 10, 10});
        GameObject& bottom = makeCanvas(s, "Bottom", 0);
        GameObject& panel = makeImageBox(s, bottom, "Panel", {100, 50, 400, 200});
        // The group fades its own object and the children: the label's red, with alpha 1, is
        // expected at 0.5 too.
        panel.addComponent<engine::CanvasGroup>().alpha = 0.5f;
        GameObject& label = makeBox(s, panel, "Label", {10, 10, 300, 40});
        auto& text = label.addComponent<engine::Text>();
        text.text = "WAVE 3";
        text.fontSize = 30;
        text.alignment = engine::Text::Alignment::MiddleRight;
        text.color = {1, 0, 0, 1};
        makeImageBox(s, bottom, "Hidden", {0, 0, 10, 10}).getComponent<Image>()->color.a = 0;
        makeImageBox(s, bottom, "Off", {0, 0, 10, 10}).setActive(false);
    });
    const UiDrawList list = engine::buildUiDrawList(events);
    ASSERT_EQ(list.items.size(), 3u) << "the transparent and the inactive image are left out";

    const auto* panel = std::get_if<UiDrawList::Quad>(&list.items[0]);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->rect, (UiDrawList::Rect{100, 50, 400, 200}));
    EXPECT_FLOAT_EQ(panel->color.a, 0.5f) << "the canvas group's alpha";
    EXPECT_TRUE(panel->pictureFile.empty());
    // Nothing in this scene narrows the clip, so it is the whole screen.
    EXPECT_EQ(panel->clip, (UiDrawList::Rect{0, 0, 1920, 1080}));

    const auto* label = std::get_if<UiDrawList::TextRun>(&list.items[1]);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text, "WAVE 3");
    // The label's offset is added to its parent's corner: 100 + 10 and 50 + 10.
    EXPECT_EQ(label->rect, (UiDrawList::Rect{110, 60, 300, 40}));
    EXPECT_FLOAT_EQ(label->pixelSize, 30);
    EXPECT_EQ(label->alignment, UiDrawList::Alignment::MiddleRight);
    EXPECT_EQ(label->color, engine::Vec4(1, 0, 0, 0.5f));

    EXPECT_NE(std::get_if<UiDrawList::Quad>(&list.items[2]), nullptr) << "the higher canvas draws last";
}

TEST_F(UiDrawListTest, TextSizeFollowsTheCanvasScale) {
    // Two thirds of 1920x1080 on both sides, so a font size of 60 comes out as 40 pixels.
    engine->screen().setSize(1280, 720);
    load([&](Scene& s) {
        auto& t = makeBox(s, makeCanvas(s), "Label", {0, 0, 300, 60}).addComponent<engine::Text>();
        t.text = "STORY";
        t.fontSize = 60;
    });
    UiDrawList list;
    engine::buildUiDrawList(events, list);
    ASSERT_EQ(list.items.size(), 1u);
    EXPECT_NEAR(std::get<UiDrawList::TextRun>(list.items[0]).pixelSize, 40, 1e-3);
    // A second build replaces the first.
    engine::buildUiDrawList(events, list);
    EXPECT_EQ(list.items.size(), 1u);
}

TEST_F(UiDrawListTest, FilledImagesCoverTheirShareOfTheRectangle) {
    struct Case {
        const char* what;
        Image::FillMethod method;
        int origin;
        float amount;
        float area;  // share of the rectangle
        Cover bounds;  // of the covered part, in the 100×100 box at the origin
    };
    using M = Image::FillMethod;
    // The first number of each bounds entry fills Cover's area, which is not compared; the share
    // stands in its own column. With y downwards, the bottom half runs from y = 50 to 100. The
    // corner diagonal shows why both checks are needed: its bounds are the whole box although only
    // half of it is covered.
    const Case cases[] = {
        {"left half", M::Horizontal, 0, 0.5f, 0.5f, {0, 0, 0, 50, 100}},
        {"right quarter", M::Horizontal, 1, 0.25f, 0.25f, {0, 75, 0, 100, 100}},
        {"bottom half", M::Vertical, 0, 0.5f, 0.5f, {0, 0, 50, 100, 100}},
        {"radial quarter", M::Radial360, 0, 0.25f, 0.25f, {0, 0, 50, 50, 100}},
        {"corner diagonal", M::Radial90, 0, 0.5f, 0.5f, {0, 0, 0, 100, 100}},
        {"half of a half turn", M::Radial180, 0, 0.5f, 0.5f, {0, 0, 0, 50, 100}},
        {"full", M::Radial360, 0, 1, 1, {0, 0, 0, 100, 100}},
    };
    for (const Case& c : cases) {
        // Each case loads its scene anew, and the single item expected below means that the
        // previous image must be gone.
        load([&](Scene& s) {
            auto& img = *makeImageBox(s, makeCanvas(s), "Ring", {0, 0, 100, 100}).getComponent<Image>();
            img.type = Image::Type::Filled;
            img.fillMethod = c.method;
            img.fillOrigin = c.origin;
            img.setFillAmount(c.amount);
        });
        const UiDrawList list = engine::buildUiDrawList(events);
        ASSERT_EQ(list.items.size(), 1u) << c.what;
        const Cover got = coverOf(list, std::get<UiDrawList::Quad>(list.items[0]));
        // The box is 100x100, so the division turns pixels into a share: a radial quarter covers
        // 2500 of 10000.
        EXPECT_NEAR(got.area / (100 * 100), c.area, 1e-3) << c.what;
        EXPECT_NEAR(got.minX, c.bounds.minX, 0.5f) << c.what;
        EXPECT_NEAR(got.minY, c.bounds.minY, 0.5f) << c.what;
        EXPECT_NEAR(got.maxX, c.bounds.maxX, 0.5f) << c.what;
        EXPECT_NEAR(got.maxY, c.bounds.maxY, 0.5f) << c.what;
    }
}

TEST_F(UiDrawListTest, EmptyFillShowsNothingAndAPictureKeepsItsShape) {
    auto wide = std::make_shared<engine::Sprite>();
    wide->name = "flag";
    wide->file = "/content/flags/fr.png";
    wide->width = 200;
    wide->height = 100;
    load([&](Scene& s) {
        GameObject& canvas = makeCanvas(s);
        auto& empty = *makeImageBox(s, canvas, "Empty", {0, 0, 100, 100}).getComponent<Image>();
        empty.type = Image::Type::Filled;
        // An amount of zero must give no item at all, not a quad without area; only the flag is
        // left in the list.
        empty.setFillAmount(0);
        auto& flag = *makeImageBox(s, canvas, "Flag", {0, 0, 100, 100}).getComponent<Image>();
        flag.sprite = wide;
        // The picture is 2:1, so at the box's width of 100 it is 50 high. The 50 left over is
        // split above and below, which puts its top at y = 25.
        flag.preserveAspect = true;
    });
    const UiDrawList list = engine::buildUiDrawList(events);
    ASSERT_EQ(list.items.size(), 1u);
    const auto& flag = std::get<UiDrawList::Quad>(list.items[0]);
    EXPECT_EQ(flag.rect, (UiDrawList::Rect{0, 25, 100, 50})) << "centred, as wide as the box";
    EXPECT_EQ(flag.pictureFile, wide->file);
    EXPECT_EQ(flag.pictureWidth, 200);
}

// A framed picture drawn sliced keeps its frame's width however the button
// is stretched, and its middle takes the rest.
TEST_F(UiDrawListTest, ASlicedPictureKeepsItsFrameAndStretchesItsMiddle) {
    auto frame = std::make_shared<engine::Sprite>();
    frame->file = "/content/ui/button_frame.png";
    frame->width = 256;
    frame->height = 96;
    load([&](Scene& s) {
        GameObject& canvas = makeCanvas(s);
        auto& img = *makeImageBox(s, canvas, "Wide", {0, 0, 600, 48}).getComponent<Image>();
        img.sprite = frame;
        img.type = Image::Type::Sliced;
        // Measured in the picture's own pixels. The box is 48 high and the picture 96, so the
        // border is drawn at half size, 12 on screen.
        img.sliceBorder = 24;
    });
    const UiDrawList list = engine::buildUiDrawList(events);
    ASSERT_EQ(list.items.size(), 1u);
    const auto& q = std::get<UiDrawList::Quad>(list.items[0]);
    // Each of the nine parts is two triangles with vertices of their own, 54 in all.
    ASSERT_EQ(q.vertexCount, 9u * 6u) << "nine quads";
    const Cover c = coverOf(list, q);
    // Corners, edges and middle must add up to the whole box, without gaps or overlaps.
    EXPECT_FLOAT_EQ(c.area, 600 * 48);
    // The first quad is the top-left corner: 24 of the picture's 96 pixels high, at half height on screen.
    const auto* v = &list.vertices[q.firstVertex];
    // Starting from zero is enough because the corner lies at the origin.
    float maxX = 0, maxY = 0, maxU = 0;
    for (int i = 0; i < 6; ++i) {
        maxX = std::max(maxX, v[i].x);
        maxY = std::max(maxY, v[i].y);
        maxU = std::max(maxU, v[i].u);
    }
    EXPECT_FLOAT_EQ(maxX, 12);
    EXPECT_FLOAT_EQ(maxY, 12);
    // Texture coordinates are a share of the picture, so the 24 border pixels are divided by its
    // width of 256, whatever size they have on screen.
    EXPECT_FLOAT_EQ(maxU, 24.0f / 256);
}

// A button's face darkens while a finger holds it, and comes back when it lets go.
TEST_F(UiDrawListTest, AHeldButtonsFaceIsDrawnDarker) {
    GameObject* button = nullptr;
    load([&](Scene& s) {
        GameObject& canvas = makeCanvas(s);
        button = &makeImageBox(s, canvas, "Button", {0, 0, 200, 80});
        button->getComponent<Image>()->color = {0.8f, 0.6f, 0.4f, 1};
        button->addComponent<engine::Button>();
    });
    // Builds a new list on each call, so it reports the colour as it is now. An empty list or a
    // first item that is not a quad throws and fails the test.
    auto face = [&] { return std::get<UiDrawList::Quad>(engine::buildUiDrawList(events).items.at(0)).color; };
    const engine::Vec4 idle = face();
    events.pointerDown(0, {100, 40});
    // The press is queued on the event system first; the frame that follows lets the button react
    // before the colour is read.
    runFrames();
    const engine::Vec4 held = face();
    // The held colour must lose more than a fifth: red starts at 0.8 and has to fall below 0.64.
    EXPECT_LT(held.r, idle.r * 0.8f);
    EXPECT_LT(held.g, idle.g * 0.8f);
    EXPECT_EQ(held.a, idle.a);
    events.pointerUp(0, {100, 40});
    runFrames();
    // Exact equality shows that the darkening leaves nothing behind in the image's own colour.
    EXPECT_EQ(face(), idle);
}

}  // namespace
}  // namespace uitest
