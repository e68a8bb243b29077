// The engine fixture with a UI scene, its event system and the log captured,
// and small builders for canvases and elements, for the UI tests.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/debug.hpp"
#include "engine/core/engine.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/event_system.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/rect_transform.hpp"
#include "tests/support/engine_fixture.hpp"
#include "tests/support/log_capture.hpp"

namespace uitest {

using engine::GameObject;
using engine::Handle;
using engine::Rect;
using engine::Scene;
using engine::Vec2;

using testing_support::LogCapture;

// A canvas at sort order `sortOrder`, as a root object.
inline GameObject& makeCanvas(Scene& s, const std::string& name = "Canvas", int sortOrder = 0) {
    GameObject& o = s.createObject(name);
    o.addComponent<engine::RectTransform>();
    o.addComponent<engine::Canvas>().sortOrder = sortOrder;
    return o;
}

// An element pinned by its top-left corner at `r` (canvas units) inside `parent`.
inline GameObject& makeBox(Scene& s, GameObject& parent, const std::string& name, Rect r) {
    GameObject& o = s.createObject(name, &parent.transform());
    auto& rt = o.addComponent<engine::RectTransform>();
    rt.anchorMin = rt.anchorMax = rt.pivot = Vec2(0, 0);
    rt.anchoredPosition = {r.x, r.y};
    rt.sizeDelta = {r.width, r.height};
    return o;
}

// A box with an Image on it, so it can be drawn and hit.
inline GameObject& makeImageBox(Scene& s, GameObject& parent, const std::string& name, Rect r) {
    GameObject& o = makeBox(s, parent, name, r);
    o.addComponent<engine::Image>();
    return o;
}

inline Vec2 centerOf(GameObject& o) { return o.getComponent<engine::RectTransform>()->screenRect().center(); }

inline std::string nameOf(const GameObject* o) { return o ? o->name : std::string("(nothing)"); }

class UiTest : public ::testing::Test, protected testing_support::EngineFixture {
protected:
    UiTest() : EngineFixture(Log::Captured) {}

    // The UI scene's teardown hooks (an input field ending its edit) run now,
    // while the test's own members they may report to still exist.
    void TearDown() override { scene(kEmptyScene, [](Scene&) {}); }

    void runFrames(int n = 1) { frames(n); }

    // Down in one frame, up in the next, at the same point.
    void tap(Vec2 at, int pointer = 0) {
        events.pointerDown(pointer, at);
        runFrames();
        events.pointerUp(pointer, at);
        runFrames();
    }
    void tap(GameObject& o, int pointer = 0) { tap(centerOf(o), pointer); }

    // Pressed at `from`, moved in `steps` equal frames to `to`, and lifted there.
    void drag(Vec2 from, Vec2 to, int steps = 4, int pointer = 0) {
        events.pointerDown(pointer, from);
        runFrames();
        for (int i = 1; i <= steps; ++i) {
            events.pointerMove(pointer, from + (to - from) * (static_cast<float>(i) / static_cast<float>(steps)));
            runFrames();
        }
        events.pointerUp(pointer, to);
        runFrames();
    }

    static constexpr int kEmptyScene = 99;

    engine::EventSystem& events = install<engine::EventSystem>();
};

}  // namespace uitest
