/*
 * Builds each UI tween from a getter and a setter over one property, passed to tweenValue with the
 * element's object, the end value and the duration. Both lambdas hold their own copy of the
 * component handle and test it on each call. Once the component is gone, the getter yields zero
 * and the setter does nothing.
 */
#include "engine/ui/ui_tweens.hpp"

#include "engine/core/game_object.hpp"

namespace engine {

// Each shortcut captures a handle to its component: a component can be removed
// while its object (the tween's target) lives on.

TweenHandle tweenFade(CanvasGroup& group, float alpha, float duration) {
    Handle<CanvasGroup> g(group);
    return tweenValue<float>(
        group.gameObject(), [g] { return g ? g->alpha : 0.0f; },
        [g](const float& a) {
            if (g) g->alpha = a;
        },
        alpha, duration);
}

TweenHandle tweenFillAmount(Image& image, float amount, float duration) {
    Handle<Image> i(image);
    return tweenValue<float>(
        image.gameObject(), [i] { return i ? i->fillAmount() : 0.0f; },
        [i](const float& v) {
            if (i) i->setFillAmount(v);
        },
        amount, duration);
}

TweenHandle tweenAnchorPos(RectTransform& rect, const Vec2& end, float duration) {
    Handle<RectTransform> r(rect);
    return tweenValue<Vec2>(
        rect.gameObject(), [r] { return r ? r->anchoredPosition : Vec2(0); },
        [r](const Vec2& p) {
            if (r) r->anchoredPosition = p;
        },
        end, duration);
}

// Reads and writes x alone, so an x and a y tween can run together on one rect. tweenAnchorPos
// writes both axes and would overwrite x if it ran at the same time.
TweenHandle tweenAnchorPosX(RectTransform& rect, float end, float duration) {
    Handle<RectTransform> r(rect);
    return tweenValue<float>(
        rect.gameObject(), [r] { return r ? r->anchoredPosition.x : 0.0f; },
        [r](const float& x) {
            if (r) r->anchoredPosition.x = x;
        },
        end, duration);
}

TweenHandle tweenAnchorPosY(RectTransform& rect, float end, float duration) {
    Handle<RectTransform> r(rect);
    return tweenValue<float>(
        rect.gameObject(), [r] { return r ? r->anchoredPosition.y : 0.0f; },
        [r](const float& y) {
            if (r) r->anchoredPosition.y = y;
        },
        end, duration);
}

}  // namespace engine
