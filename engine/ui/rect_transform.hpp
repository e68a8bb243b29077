// Places a UI element inside its parent element, or inside its canvas when
// the parent has no RectTransform (or is the canvas).
//
// Coordinates follow the canvas: x right, y down, so anchor (0,0) is the
// parent's top-left corner and (1,1) its bottom-right; pivot (0,0) is this
// element's own top-left. Anchors that coincide pin the element to a point of
// the parent and sizeDelta is its size; anchors that differ stretch it with
// the parent and sizeDelta is added to the stretched size. anchoredPosition
// moves the pivot away from the anchors' point at the pivot's fraction.
// Offsets and sizes are in canvas units.
//
// The object's transform localScale (x, y) scales the element and everything
// below it about its pivot; a scale of 0 collapses it to nothing, which also
// makes it impossible to hit. Its position and rotation are not used by the UI.
#pragma once

#include "engine/core/component.hpp"
#include "engine/core/math.hpp"
#include "engine/ui/rect.hpp"

namespace engine {

class Canvas;

class RectTransform : public Component {
public:
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 anchoredPosition{0.0f, 0.0f};
    Vec2 sizeDelta{100.0f, 100.0f};

    // This element's rectangle in canvas units, before scale, relative to its
    // pivot (so the pivot is at 0,0). A negative size is treated as 0.
    Rect rect() const;
    // Where it is on the screen, in pixels, after every scale above it.
    Rect screenRect() const;
    // Screen pixels per canvas unit along x and y, scales included; 0 where collapsed.
    Vec2 screenScale() const;

    // The root canvas this element is laid out in; null outside any canvas
    // (such an element is laid out against the bare screen and never drawn).
    Canvas* canvas() const;
};

}  // namespace engine
