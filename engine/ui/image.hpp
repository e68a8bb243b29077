// A sprite (or a plain coloured rectangle when there is none). The Filled
// type shows only part of it, fillAmount of the way along fillMethod: the
// reload ring and the health bar are drawn that way. The Sliced type keeps a
// framed picture's edges sharp at any size: the buttons are drawn that way.
#pragma once

#include <memory>

#include "engine/ui/graphic.hpp"
#include "engine/ui/sprite.hpp"

namespace engine {

class Image : public Graphic {
public:
    enum class Type { Simple, Sliced, Tiled, Filled };
    enum class FillMethod { Horizontal, Vertical, Radial90, Radial180, Radial360 };

    std::shared_ptr<const Sprite> sprite;
    Type type = Type::Simple;
    FillMethod fillMethod = FillMethod::Radial360;
    // Where the fill starts, numbered per method as scenes are authored:
    //   Horizontal 0 left, 1 right          Vertical 0 bottom, 1 top
    //   Radial90   0 bottom-left, 1 top-left, 2 top-right, 3 bottom-right
    //   Radial180  0 bottom, 1 left, 2 top, 3 right
    //   Radial360  0 bottom, 1 right, 2 top, 3 left
    int fillOrigin = 0;
    bool fillClockwise = true;
    bool preserveAspect = false;
    // Sliced: this many of the picture's pixels at each edge are its frame,
    // drawn unstretched (as high on screen as the picture's pixels, held to
    // half the rectangle), while the middle stretches to fill the rest.
    float sliceBorder = 0;

    float fillAmount() const { return fillAmount_; }
    // Clamped to 0..1; NaN is refused with a debug line.
    void setFillAmount(float amount);

private:
    float fillAmount_ = 1.0f;
};

}  // namespace engine
