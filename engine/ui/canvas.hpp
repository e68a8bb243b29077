// The root of a UI tree, drawn over the 3D view and covering the screen.
//
// UI coordinates are pixels with the origin at the screen's top-left corner
// and y growing downwards, the way touch positions arrive. Inside a canvas,
// sizes and offsets are in canvas units: the layout is authored for the
// reference resolution and scaled to the screen by scaleFactor(), a blend in
// log space of the width and height ratios (matchWidthOrHeight 0 = width
// only, 1 = height only), so a 1280×720 phone shows the same layout as a
// 1920×1080 one at two-thirds size.
//
// Higher sortOrder canvases are drawn over (and hit before) lower ones; equal
// ones in the order they were made, later on top. A canvas inside another
// draws as part of it and takes its scale.
#pragma once

#include "engine/core/component.hpp"
#include "engine/core/math.hpp"
#include "engine/ui/rect.hpp"

namespace engine {

class Canvas : public Component {
public:
    Vec2 referenceResolution{1920.0f, 1080.0f};
    float matchWidthOrHeight = 0.5f;
    int sortOrder = 0;

    // Screen pixels per canvas unit.
    float scaleFactor() const;
    // The canvas's own extent in canvas units: the screen divided by the scale.
    Vec2 size() const;
    // The whole screen, in pixels.
    Rect screenRect() const;

    // The outermost canvas at or above this one.
    Canvas& rootCanvas() const;
    bool isRootCanvas() const { return &rootCanvas() == this; }
    // The canvas an object belongs to: the one on it or the nearest above it.
    static Canvas* of(const GameObject& o);

    // Joins and leaves the engine's event systems, which hit and draw only enabled canvases.
    void onEnable() override;
    void onDisable() override;

private:
    mutable bool warnedBadReference_ = false;
};

}  // namespace engine
