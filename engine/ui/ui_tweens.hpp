// Tween shortcuts for UI elements: canvas-group fades, image fills and
// anchored positions. Like every tween they run on game time and stop with
// their element's object.
#pragma once

#include "engine/tween/tween.hpp"
#include "engine/ui/canvas_group.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/rect_transform.hpp"

namespace engine {

TweenHandle tweenFade(CanvasGroup& group, float alpha, float duration);
TweenHandle tweenFillAmount(Image& image, float amount, float duration);
TweenHandle tweenAnchorPos(RectTransform& rect, const Vec2& end, float duration);
// One axis of the anchored position; the other keeps whatever it has meanwhile.
TweenHandle tweenAnchorPosX(RectTransform& rect, float end, float duration);
TweenHandle tweenAnchorPosY(RectTransform& rect, float end, float duration);

}  // namespace engine
