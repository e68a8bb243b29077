/*
 * Forwards each drag to the current camera controller; without one the drag is dropped.
 */
#include "game/fpkit/look_joystick_handler.hpp"

#include "game/fpkit/player_cam_controller.hpp"

namespace game {

void LookJoystickHandler::onDrag(engine::PointerEventData& eventData) {
    if (auto* cam = PlayerCamController::get()) cam->HandleLookJoystick(eventData);
}

}  // namespace game
