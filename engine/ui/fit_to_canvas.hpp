// Keeps a panel whole on any screen: at its authored size where the canvas
// has room for it (and `margin` around it), and scaled down about its pivot,
// everything under it with it, where the canvas is narrower or shorter (a 4:3
// tablet, a 21:9 phone). Worked out every frame, so a resized window follows.
#pragma once

#include "engine/core/component.hpp"
#include "engine/core/math.hpp"

namespace engine {

class FitToCanvas : public Component {
public:
    Vec2 margin{40, 40};  // canvas units kept clear on each side

    void awake() override { fit(); }
    void lateUpdate() override { fit(); }

private:
    void fit();
};

}  // namespace engine
