// The on-screen move stick: it appears where the thumb lands inside its area
// and reports horizontal and vertical axes in [-1, 1] (vertical up is
// positive). A small dead zone near the centre reads as 0 and the rest of the
// travel is rescaled, so full deflection still reaches 1. Between touches the
// ring waits, dimmed, where the thumb usually lands.
#pragma once

#include "engine/core/component.hpp"
#include "engine/core/handle.hpp"
#include "engine/ui/canvas_group.hpp"
#include "engine/ui/event_handlers.hpp"
#include "engine/ui/rect_transform.hpp"

namespace engine {

class FloatingJoystick : public Component,
                         public IPointerDownHandler,
                         public IInitializePotentialDragHandler,
                         public IDragHandler,
                         public IPointerUpHandler {
public:
    // The stick's ring and knob; the ring moves to the touch, the knob follows the thumb.
    Handle<RectTransform> background;
    Handle<RectTransform> handle;
    float handleRange = 1.0f;  // knob travel as a fraction of the ring's radius
    float deadZone = 0.1f;     // of full travel
    // The ring's group, when it has one: shown at full strength while a thumb
    // holds the stick and at restAlpha between touches, so it hints without
    // covering the view.
    Handle<CanvasGroup> look;
    float restAlpha = 0.45f;

    float horizontal() const;
    float vertical() const;
    Vec2 direction() const { return {horizontal(), vertical()}; }

    void onPointerDown(PointerEventData& data) override;
    void onInitializePotentialDrag(PointerEventData& data) override;
    void onDrag(PointerEventData& data) override;
    void onPointerUp(PointerEventData& data) override;
    void onDisable() override;
    void start() override;

private:
    void follow(Vec2 screenPosition);
    void release();
    // Axes the headless driver holds, when it holds any.
    bool driverHeld(Vec2& axes) const;

    Vec2 input_{0, 0};          // thumb offset over the ring radius, in the unit disc
    Vec2 centre_{0, 0};         // screen pixels
    bool pressed_ = false;
    Vec2 restPosition_{0, 0};   // where the ring sits between touches
    bool restKnown_ = false;
};

}  // namespace engine
