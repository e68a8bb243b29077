/*
 * Turns one touch into a two-axis stick reading. A press brings the ring under the thumb and fixes
 * the centre, drags go through follow(), which stores the offset as a y-down vector no longer than
 * 1, and release() zeroes it and puts the ring back. The axis getters apply the dead zone on
 * reading, unless the engine's input reports held axes.
 */
#include "engine/ui/floating_joystick.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.hpp"
#include "engine/ui/pointer_event_data.hpp"

namespace engine {

namespace {

// The test uses the vector's length, so direction is kept. With a dead zone of 0.2, an input of
// (0.36, 0.48) has length 0.6, which rescales to 0.5, and x reads 0.3.
float applyDeadZone(float value, float magnitude, float deadZone) {
    if (magnitude <= deadZone || magnitude <= 0) return 0;
    // Rescale so the edge of the dead zone reads 0 and the rim still reads 1.
    const float scaled = (magnitude - deadZone) / (1 - deadZone);
    return value / magnitude * scaled;
}

}  // namespace

bool FloatingJoystick::driverHeld(Vec2& axes) const {
    // One non-zero axis overrides both: the other then reads 0 whatever the thumb does.
    const auto [h, v] = Engine::current().input().heldAxes();
    if (h == 0 && v == 0) return false;
    axes = {h, v};
    return true;
}

float FloatingJoystick::horizontal() const {
    Vec2 held;
    if (driverHeld(held)) return held.x;
    return applyDeadZone(input_.x, glm::length(input_), deadZone);
}

float FloatingJoystick::vertical() const {
    Vec2 held;
    if (driverHeld(held)) return held.y;
    // Screen y grows downwards; the stick's vertical axis points up.
    return applyDeadZone(-input_.y, glm::length(input_), deadZone);
}

void FloatingJoystick::onPointerDown(PointerEventData& data) {
    RectTransform* ring = background.get();
    if (!ring) return;
    // Recorded once, as a second finger landing while the ring is displaced would otherwise save
    // that place as its rest.
    if (!restKnown_) {
        restPosition_ = ring->anchoredPosition;
        restKnown_ = true;
    }
    // Move the ring so its centre lands under the thumb.
    const Vec2 now = ring->screenRect().center();
    const Vec2 scale = ring->screenScale();
    // Pixels become anchored units: 30 pixels at scale 1.5 add 20.
    if (scale.x > 0 && scale.y > 0) ring->anchoredPosition += (data.position - now) / scale;
    centre_ = data.position;
    pressed_ = true;
    if (CanvasGroup* g = look.get()) g->alpha = 1;
    follow(data.position);
}

void FloatingJoystick::onInitializePotentialDrag(PointerEventData& data) { data.useDragThreshold = false; }

void FloatingJoystick::onDrag(PointerEventData& data) {
    if (pressed_) follow(data.position);
}

void FloatingJoystick::onPointerUp(PointerEventData&) { release(); }

void FloatingJoystick::onDisable() { release(); }

void FloatingJoystick::start() {
    if (CanvasGroup* g = look.get()) g->alpha = restAlpha;
}

void FloatingJoystick::follow(Vec2 screenPosition) {
    RectTransform* ring = background.get();
    if (!ring) return;
    const Rect r = ring->screenRect();
    const float radius = 0.5f * std::min(r.width, r.height);
    if (radius <= 0) return;
    // For radius 100, a thumb 150 pixels right gives 1.5, cut to 1.
    Vec2 offset = (screenPosition - centre_) / radius;
    if (const float len = glm::length(offset); len > 1) offset /= len;
    input_ = offset;
    if (RectTransform* knob = handle.get()) {
        const Vec2 scale = ring->screenScale();
        if (scale.x > 0 && scale.y > 0) knob->anchoredPosition = offset * radius * handleRange / scale;
    }
}

void FloatingJoystick::release() {
    input_ = {0, 0};
    pressed_ = false;
    if (CanvasGroup* g = look.get()) g->alpha = restAlpha;
    if (RectTransform* knob = handle.get()) knob->anchoredPosition = {0, 0};
    // Disabling before any press also comes here, when no rest position is known yet.
    if (RectTransform* ring = background.get(); ring && restKnown_) ring->anchoredPosition = restPosition_;
}

}  // namespace engine
