/*
 * Keeps one stored value and converts it to and from a 0..1 fraction. A press or drag becomes a
 * fraction of the screen rectangle, which setNormalizedValue turns into a value for set() to
 * clamp, store, show and announce. Reads clamp again, so a later change of range is respected at
 * once, but the fill and handle move only on set() and awake().
 */
#include "engine/ui/slider.hpp"

#include <cmath>

#include "engine/core/debug.hpp"
#include "engine/core/game_object.hpp"
#include "engine/ui/rect_transform.hpp"

namespace engine {

float Slider::clampToRange(float v) const {
    // Ordering the ends lets a range with minValue above maxValue clamp correctly.
    const float lo = std::fmin(minValue, maxValue);
    const float hi = std::fmax(minValue, maxValue);
    v = v < lo ? lo : (v > hi ? hi : v);
    return wholeNumbers ? std::round(v) : v;
}

float Slider::value() const { return clampToRange(value_); }

void Slider::setValue(float v) { set(v, true); }

void Slider::setValueWithoutNotify(float v) { set(v, false); }

void Slider::set(float v, bool notify) {
    if (std::isnan(v)) {
        Debug::log("slider value NaN ignored on " + gameObject().path());
        return;
    }
    // Taken through value(), so a change is judged against what callers could read, not the raw
    // stored number.
    const float before = value();
    value_ = clampToRange(v);
    // Runs even when the value stays the same, since a changed range also moves the handle.
    updateVisuals();
    if (notify && value_ != before) onValueChanged.invoke(value_);
}

float Slider::normalizedValue() const {
    const float span = maxValue - minValue;
    if (span == 0 || !std::isfinite(span)) return 0.0f;
    return (value() - minValue) / span;
}

void Slider::setNormalizedValue(float n) {
    if (std::isnan(n)) {
        Debug::log("slider value NaN ignored on " + gameObject().path());
        return;
    }
    n = n < 0 ? 0.0f : (n > 1 ? 1.0f : n);
    // In a range of 10 to 20, 0.25 gives 12.5, which set() rounds to 13 when wholeNumbers is on.
    setValue(minValue + (maxValue - minValue) * n);
}

void Slider::setFromPointer(const PointerEventData& data) {
    if (!isInteractable()) return;
    const RectTransform* rt = gameObject().getComponent<RectTransform>();
    if (!rt) return;
    const Rect r = rt->screenRect();
    const bool horizontal = direction == Direction::LeftToRight || direction == Direction::RightToLeft;
    const float length = horizontal ? r.width : r.height;
    // Guards the division below; written this way round, it turns away NaN as well as 0.
    if (!(length > 0)) return;
    float n = horizontal ? (data.position.x - r.x) / length : (data.position.y - r.y) / length;
    // A rectangle starting at x 100 and 200 wide, touched at 150, gives 0.25, or 0.75 from right
    // to left. BottomToTop flips too, because screen y grows downwards.
    if (direction == Direction::RightToLeft || direction == Direction::BottomToTop) n = 1.0f - n;
    setNormalizedValue(n);
}

void Slider::onPointerDown(PointerEventData& data) {
    Selectable::onPointerDown(data);
    setFromPointer(data);
}

void Slider::onInitializePotentialDrag(PointerEventData& data) { data.useDragThreshold = false; }

void Slider::onDrag(PointerEventData& data) { setFromPointer(data); }

void Slider::awake() { updateVisuals(); }

void Slider::updateVisuals() {
    const float n = normalizedValue();
    const bool horizontal = direction == Direction::LeftToRight || direction == Direction::RightToLeft;
    const bool reversed = direction == Direction::RightToLeft || direction == Direction::BottomToTop;
    const int axis = horizontal ? 0 : 1;
    if (RectTransform* fill = fillRect.get()) {
        // The fill stretches from the starting edge to the value: at 0.25 its anchors are 0 and
        // 0.25, or 0.75 and 1 when reversed.
        fill->anchorMin[axis] = reversed ? 1.0f - n : 0.0f;
        fill->anchorMax[axis] = reversed ? 1.0f : n;
    }
    if (RectTransform* handle = handleRect.get()) {
        const float at = reversed ? 1.0f - n : n;
        handle->anchorMin[axis] = at;
        handle->anchorMax[axis] = at;
    }
}

}  // namespace engine
