/*
 * Shrinks the object's own localScale until its rectangle and the margins fit the root canvas;
 * rect() ignores that scale, so calling this every frame does not compound.
 */
#include "engine/ui/fit_to_canvas.hpp"

#include <algorithm>

#include "engine/core/game_object.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/rect_transform.hpp"

namespace engine {

void FitToCanvas::fit() {
    auto* rt = gameObject().getComponent<RectTransform>();
    const Canvas* canvas = rt ? rt->canvas() : nullptr;
    if (!canvas) return;
    const Vec2 room = canvas->size() - 2.0f * margin;
    const Rect r = rt->rect();
    if (r.width <= 0 || r.height <= 0) return;
    // A 1000 by 500 panel with 720 by 520 of room gets min(0.72, 1.04) = 0.72; the upper bound
    // keeps it from growing.
    const float s = std::clamp(std::min(room.x / r.width, room.y / r.height), 0.1f, 1.0f);
    transform().setLocalScale(Vec3(s, s, 1));
}

}  // namespace engine
