/*
 * Forwards pointer events on the button to the current weapon and the camera, looking both up
 * afresh at each event, so one that does not exist is skipped while the button still animates.
 */
#include "game/shooter/fire_button_handler.hpp"

#include "engine/core/game_object.hpp"
#include "engine/tween/tween.hpp"
#include "game/fpkit/player_cam_controller.hpp"
#include "game/shooter/weapon.hpp"

namespace game {

void FireButtonHandler::start() {
    buttonRect = engine::Handle<engine::RectTransform>(gameObject().getComponent<engine::RectTransform>());
}

// Shrinks the button to 80% over 0.3 s as feedback; onPointerUp brings it back to full size.
void FireButtonHandler::onPointerDown(engine::PointerEventData&) {
    if (auto* w = Weapon::get()) w->StartFire();
    engine::tweenScale(transform(), 0.8f, 0.3f);
}

void FireButtonHandler::onPointerUp(engine::PointerEventData&) {
    if (auto* w = Weapon::get()) w->StopFire();
    engine::tweenScale(transform(), 1.0f, 0.3f);
}

void FireButtonHandler::onDrag(engine::PointerEventData& eventData) {
    if (auto* cam = PlayerCamController::get()) cam->HandleLookJoystick(eventData);
}

}  // namespace game
