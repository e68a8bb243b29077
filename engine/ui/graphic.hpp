// Base of the UI elements that draw something. A graphic is drawn, and can be
// hit by touches, only while it is enabled, its object is active and it has a
// RectTransform. A fully transparent graphic is still hit: invisible touch
// areas are made that way.
#pragma once

#include "engine/core/component.hpp"
#include "engine/core/math.hpp"

namespace engine {

class RectTransform;

class Graphic : public Component {
public:
    Vec4 color{1.0f, 1.0f, 1.0f, 1.0f};  // rgba, 0..1
    bool raycastTarget = true;            // false: touches go through to what is below

    RectTransform* rectTransform() const;
    // The alpha to draw with: the colour's alpha times every canvas group above.
    float effectiveAlpha() const;
};

}  // namespace engine
