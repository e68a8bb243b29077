// A slider: a value between minValue and maxValue that the player sets by
// pressing or dragging along the slider's rectangle. The optional fill and
// handle elements are moved to show the value (their anchors along the axis
// are driven; the rest of their layout is left alone).
#pragma once

#include "engine/core/handle.hpp"
#include "engine/ui/selectable.hpp"
#include "engine/ui/ui_event.hpp"

namespace engine {

class RectTransform;

class Slider : public Selectable, public IInitializePotentialDragHandler, public IDragHandler {
public:
    // TopToBottom grows downwards, as screen y does.
    enum class Direction { LeftToRight, RightToLeft, TopToBottom, BottomToTop };

    float minValue = 0.0f;
    float maxValue = 1.0f;
    bool wholeNumbers = false;
    Direction direction = Direction::LeftToRight;
    Handle<RectTransform> fillRect;
    Handle<RectTransform> handleRect;
    UiEvent<float> onValueChanged;

    // Always within the range as it is now, even after the range changed.
    float value() const;
    // Clamps (and rounds when wholeNumbers); fires onValueChanged when the value changes.
    void setValue(float v);
    void setValueWithoutNotify(float v);
    // 0 at minValue, 1 at maxValue; 0 for an empty range.
    float normalizedValue() const;
    void setNormalizedValue(float n);

    void onPointerDown(PointerEventData& data) override;
    void onInitializePotentialDrag(PointerEventData& data) override;
    void onDrag(PointerEventData& data) override;
    void awake() override;

private:
    void set(float v, bool notify);
    float clampToRange(float v) const;
    void setFromPointer(const PointerEventData& data);
    void updateVisuals();

    float value_ = 0.0f;
};

}  // namespace engine
