// What a touch (or the mouse) is doing, as handed to the pointer handlers.
// One lives per pointer from its down to its up. Positions are screen pixels,
// origin top-left, y down.
#pragma once

#include "engine/core/math.hpp"

namespace engine {

struct PointerEventData {
    int pointerId = 0;
    Vec2 position{0.0f, 0.0f};
    Vec2 delta{0.0f, 0.0f};  // since the previous event of this pointer
    Vec2 pressPosition{0.0f, 0.0f};
    // A potential-drag handler clears this to get drag events from the first
    // pixel of movement (a slider follows the finger at once).
    bool useDragThreshold = true;
    bool dragging = false;
};

}  // namespace engine
