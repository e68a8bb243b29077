/*
 * Checks which element a touch lands on and in what order elements are drawn, two answers that
 * have to agree on stacking. Tests build a scene with load, change it through handles, then ask
 * the event system for the top hit at a point and for its draw list. Stacking follows canvas sort
 * order, then canvas creation, then the hierarchy within a canvas. Changes are made between
 * queries without reloading, so the event system has to follow the live state of canvases, groups
 * and objects.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "engine/ui/canvas_group.hpp"
#include "engine/ui/event_handlers.hpp"
#include "engine/ui/graphic.hpp"
#include "engine/ui/text.hpp"
#include "tests/engine/ui/ui_test_support.hpp"

namespace uitest {
namespace {

using engine::CanvasGroup;
using engine::Image;

class RaycastTest : public UiTest {
protected:
    // Lists names from bottom to top, so back() is what is drawn last and lies over the rest.
    std::vector<std::string> drawnNames() {
        std::vector<std::string> out;
        for (engine::Graphic* g : events.drawList()) out.push_back(g->gameObject().name);
        return out;
    }
};

TEST_F(RaycastTest, LaterSiblingsAndChildrenAreOnTop) {
    Handle<GameObject> a, b;
    load([&](Scene& s) {
        GameObject& canvas = makeCanvas(s);
        a = makeImageBox(s, canvas, "A", {0, 0, 200, 200});
        b = makeImageBox(s, canvas, "B", {100, 100, 200, 200});
        makeImageBox(s, *a, "AChild", {0, 0, 50, 50});
    });
    // A covers 0..200 and B covers 100..300 on both axes, so they share 100..200. This point is in
    // the shared part, and B wins as the later sibling.
    EXPECT_EQ(nameOf(events.raycast({150, 150})), "B");
    EXPECT_EQ(nameOf(events.raycast({50, 150})), "A");
    EXPECT_EQ(nameOf(events.raycast({25, 25})), "AChild");
    EXPECT_EQ(nameOf(events.raycast({250, 50})), "(nothing)");
    EXPECT_EQ(drawnNames(), (std::vector<std::string>{"A", "AChild", "B"}));

    // Moving A to the end lifts it over B and takes its child along, so the child stays right
    // after its parent in the draw order.
    a->transform().setAsLastSibling();
    EXPECT_EQ(nameOf(events.raycast({150, 150})), "A");
    EXPECT_EQ(drawnNames(), (std::vector<std::string>{"B", "A", "AChild"}));
}

TEST_F(RaycastTest, CanvasesStackBySortOrderThenCreation) {
    struct Case {
        int firstOrder, secondOrder;
        const char* expectedTop;
    };
    // The higher sort order wins whichever canvas was made first, as with 0 over -1. The tie at 0
    // goes to the canvas made second.
    const Case cases[] = {{0, 0, "Second"}, {1, 0, "First"}, {0, -1, "First"}, {-5, 3, "Second"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.firstOrder) + " vs " + std::to_string(c.secondOrder));
        // Loading again replaces the previous scene, so canvases from an earlier case don't take
        // part in the next one.
        load([&](Scene& s) {
            makeImageBox(s, makeCanvas(s, "C1", c.firstOrder), "First", {0, 0, 100, 100});
            makeImageBox(s, makeCanvas(s, "C2", c.secondOrder), "Second", {0, 0, 100, 100});
        });
        EXPECT_EQ(nameOf(events.raycast({50, 50})), c.expectedTop);
        EXPECT_EQ(drawnNames().back(), c.expectedTop);
    }
}

// Runs `onClick` when clicked.
class ClickAction : public engine::Component, public engine::IPointerClickHandler {
public:
    std::function<void()> onClick;
    void onPointerClick(engine::PointerEventData&) override {
        // Calling an empty std::function throws, so a click with no action set is ignored.
        if (onClick) onClick();
    }
};

TEST_F(RaycastTest, ACanvasEnabledLaterKeepsItsPlaceAmongEquals) {
    Handle<engine::Canvas> first, second;
    load([&](Scene& s) {
        GameObject& c1 = makeCanvas(s, "C1");
        first = c1.getComponent<engine::Canvas>();
        // Switched off before the second canvas exists, so enabling it later makes it the last to
        // join though it was the first to be made.
        first->setEnabled(false);
        makeImageBox(s, c1, "First", {0, 0, 100, 100});
        GameObject& c2 = makeCanvas(s, "C2");
        second = c2.getComponent<engine::Canvas>();
        makeImageBox(s, c2, "Second", {0, 0, 100, 100});
    });
    EXPECT_EQ(drawnNames(), std::vector<std::string>{"Second"});
    // Made first, so under the later one of the same sort order, however late it comes.
    first->setEnabled(true);
    EXPECT_EQ(drawnNames(), (std::vector<std::string>{"First", "Second"}));
    // Turning the newer canvas off and on must not change the order either. Place among equals
    // comes from creation, not from the latest activation.
    second->gameObject().setActive(false);
    second->gameObject().setActive(true);
    EXPECT_EQ(drawnNames(), (std::vector<std::string>{"First", "Second"}));
    // A new sort order counts at the next raycast, with no need to toggle the canvas or reload the
    // scene.
    first->sortOrder = 1;
    EXPECT_EQ(nameOf(events.raycast({50, 50})), "First");
}

// Three boxes end up stacked at the same point, and each tap changes which one is on top. The
// click handlers alter the set of canvases while a touch is being delivered, so routing can't rely
// on that set staying the same during a call.
TEST_F(RaycastTest, TouchesFollowCanvasesThatHandlersHideMakeAndDestroy) {
    Handle<GameObject> popup, base;
    int baseClicks = 0;
    load([&](Scene& s) {
        GameObject& b = makeCanvas(s, "Base");
        base = b;
        makeImageBox(s, b, "BaseBox", {0, 0, 100, 100}).addComponent<ClickAction>().onClick = [&] { ++baseClicks; };
        GameObject& p = makeCanvas(s, "Popup", 5);
        popup = p;
        makeImageBox(s, p, "Close", {0, 0, 100, 100}).addComponent<ClickAction>().onClick = [&] {
            // Hides the canvas whose own button is being clicked, while that click is still being
            // handled.
            popup->setActive(false);
            // A new canvas over everything, from inside the routing of a touch.
            GameObject& cover = makeCanvas(engine->scene(), "Cover", 9);
            // Order 9 puts the cover above the popup's 5. Its own click then destroys it, looked
            // up by name when the click happens.
            makeImageBox(engine->scene(), cover, "CoverBox", {0, 0, 100, 100}).addComponent<ClickAction>().onClick =
                [&] { engine::destroy(*engine->scene().find("Cover")); };
        };
    });
    // The first tap hits Close, which hides Popup and makes Cover. The second hits CoverBox, which
    // destroys Cover. The third finds only BaseBox left.
    tap({50, 50});
    EXPECT_EQ(nameOf(events.raycast({50, 50})), "CoverBox");
    tap({50, 50});
    EXPECT_EQ(nameOf(events.raycast({50, 50})), "BaseBox");
    // Neither of the first two taps may fall through to the base box, even though what they hit
    // went away during the click.
    EXPECT_EQ(baseClicks, 0);
    tap({50, 50});
    EXPECT_EQ(baseClicks, 1);
    EXPECT_EQ(drawnNames(), std::vector<std::string>{"BaseBox"});
}

TEST_F(RaycastTest, AnEventSystemMadeAfterTheSceneSeesItsCanvases) {
    load([&](Scene& s) {
        makeImageBox(s, makeCanvas(s, "Shown"), "Box", {0, 0, 100, 100});
        makeCanvas(s, "Hidden").getComponent<engine::Canvas>()->setEnabled(false);
    });
    // Built once the canvases already exist, so it has to find them itself instead of relying on
    // being told when they appear.
    engine::EventSystem late(*engine);
    EXPECT_EQ(nameOf(late.raycast({50, 50})), "Box");
    EXPECT_EQ(late.drawList().size(), 1u);
}

// "Top" lies over "Bottom" inside "Holder"; each case changes something on the
// way down to Top and says which of the two a touch then lands on.
TEST_F(RaycastTest, WhatATouchLandsOn) {
    // The hit and the drawing are checked apart because they can differ: an image that is no
    // raycast target is still drawn, yet the touch goes to Bottom.
    struct Case {
        const char* what;
        std::function<void(GameObject& holder, GameObject& top)> change;
        const char* hit;
        bool topDrawn;
    };
    // Alpha never decides a hit here: a fully transparent or faded-out Top stays in the draw list
    // and still takes the touch. Zero scale leaves it in the list too, but with no area to hit.
    const Case cases[] = {
        {"nothing changed", [](GameObject&, GameObject&) {}, "Top", true},
        {"top inactive", [](GameObject&, GameObject& t) { t.setActive(false); }, "Bottom", false},
        {"top's image disabled", [](GameObject&, GameObject& t) { t.getComponent<Image>()->setEnabled(false); },
         "Bottom", false},
        {"top not a raycast target", [](GameObject&, GameObject& t) { t.getComponent<Image>()->raycastTarget = false; },
         "Bottom", true},
        {"top fully transparent", [](GameObject&, GameObject& t) { t.getComponent<Image>()->color.a = 0; }, "Top",
         true},
        {"top faded out by a group", [](GameObject&, GameObject& t) { t.addComponent<CanvasGroup>().alpha = 0; },
         "Top", true},
        {"top scaled to zero", [](GameObject&, GameObject& t) { t.transform().setLocalScale({0, 0, 1}); }, "Bottom",
         true},
        {"top's group lets touches through",
         [](GameObject&, GameObject& t) { t.addComponent<CanvasGroup>().blocksRaycasts = false; }, "Bottom", true},
        {"group above top lets touches through",
         [](GameObject& h, GameObject&) { h.addComponent<CanvasGroup>().blocksRaycasts = false; }, "Bottom", true},
        {"top's group ignores the parent group that lets touches through",
         [](GameObject& h, GameObject& t) {
             // On its own, the holder's group would let the touch through to Bottom. Top's group
             // cuts itself off from it and blocks by default, so Top is hit.
             h.addComponent<CanvasGroup>().blocksRaycasts = false;
             t.addComponent<CanvasGroup>().ignoreParentGroups = true;
         },
         "Top", true},
        {"disabled group has no effect",
         [](GameObject&, GameObject& t) {
             auto& g = t.addComponent<CanvasGroup>();
             g.blocksRaycasts = false;
             // A disabled group is skipped, so its blocksRaycasts of false doesn't count and Top
             // still takes the touch.
             g.setEnabled(false);
         },
         "Top", true},
        {"top being destroyed", [](GameObject& h, GameObject&) { engine::destroy(h); }, "Bottom", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Handle<GameObject> holder, top;
        load([&](Scene& s) {
            GameObject& canvas = makeCanvas(s);
            makeImageBox(s, canvas, "Bottom", {0, 0, 100, 100});
            holder = makeBox(s, canvas, "Holder", {0, 0, 100, 100});
            top = makeImageBox(s, *holder, "Top", {0, 0, 100, 100});
        });
        // No frame is run between the change and the queries, so each change has to count at once.
        // That includes destroying Holder, which takes Top out of both the hits and the draw list.
        c.change(*holder, *top);
        EXPECT_EQ(nameOf(events.raycast({50, 50})), c.hit);
        const auto drawn = drawnNames();
        EXPECT_EQ(std::find(drawn.begin(), drawn.end(), "Top") != drawn.end(), c.topDrawn);
    }
}

TEST_F(RaycastTest, DisabledCanvasOrOneOutsideAnyCanvasIsNeitherDrawnNorHit) {
    Handle<engine::Canvas> canvas;
    load([&](Scene& s) {
        GameObject& c = makeCanvas(s);
        canvas = c.getComponent<engine::Canvas>();
        makeImageBox(s, c, "Inside", {0, 0, 100, 100});
        // Loose has no parent and so no canvas above it. Its large size doesn't matter: without a
        // canvas it is left out of drawing and hits.
        GameObject& loose = s.createObject("Loose");
        loose.addComponent<engine::RectTransform>().sizeDelta = {4000, 4000};
        loose.addComponent<Image>();
    });
    EXPECT_EQ(drawnNames(), std::vector<std::string>{"Inside"});
    canvas->setEnabled(false);
    EXPECT_TRUE(drawnNames().empty());
    EXPECT_EQ(events.raycast({50, 50}), nullptr);
}

// A label sits under two nested groups, and its result is folded from its own alpha and the groups
// above it.
TEST_F(RaycastTest, GroupsMultiplyAlphaAndAndTheirFlags) {
    Handle<GameObject> outer, inner;
    Handle<engine::Text> label;
    load([&](Scene& s) {
        GameObject& canvas = makeCanvas(s);
        outer = makeBox(s, canvas, "Outer", {0, 0, 100, 100});
        inner = makeBox(s, *outer, "Inner", {0, 0, 100, 100});
        GameObject& l = makeBox(s, *inner, "Label", {0, 0, 100, 100});
        label = l.addComponent<engine::Text>();
    });
    label->color.a = 0.5f;
    auto& og = outer->addComponent<CanvasGroup>();
    auto& ig = inner->addComponent<CanvasGroup>();
    og.alpha = 0.5f;
    ig.alpha = 0.4f;
    // The label's own 0.5 times the outer 0.5 times the inner 0.4 gives 0.1.
    EXPECT_FLOAT_EQ(label->effectiveAlpha(), 0.1f);

    og.interactable = false;
    // One false among the groups is enough to turn a flag off. The flags are combined separately,
    // so blocksRaycasts, left alone in both groups, stays true.
    EXPECT_FALSE(CanvasGroup::resolve(label->gameObject()).interactable);
    EXPECT_TRUE(CanvasGroup::resolve(label->gameObject()).blocksRaycasts);

    ig.ignoreParentGroups = true;
    // The inner group still counts but the outer one no longer does: 0.5 times 0.4 is 0.2, and the
    // outer interactable of false is ignored too.
    EXPECT_FLOAT_EQ(label->effectiveAlpha(), 0.2f);
    EXPECT_TRUE(CanvasGroup::resolve(label->gameObject()).interactable);

    ig.alpha = 7;  // out of range reads as fully opaque
    EXPECT_FLOAT_EQ(label->effectiveAlpha(), 0.5f);
}

}  // namespace
}  // namespace uitest
