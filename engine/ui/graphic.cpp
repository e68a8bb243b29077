/*
 * Looks up a graphic's rectangle and drawn alpha afresh on every call.
 */
#include "engine/ui/graphic.hpp"

#include "engine/core/game_object.hpp"
#include "engine/ui/canvas_group.hpp"
#include "engine/ui/rect_transform.hpp"

namespace engine {

RectTransform* Graphic::rectTransform() const { return gameObject().getComponent<RectTransform>(); }

float Graphic::effectiveAlpha() const {
    // A NaN alpha fails the first test and becomes 0.
    const float a = color.a > 0 ? (color.a < 1 ? color.a : 1.0f) : 0.0f;
    return a * CanvasGroup::resolve(gameObject()).alpha;
}

}  // namespace engine
