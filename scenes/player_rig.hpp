// The first-person player as the story, survival, shooter and test scenes
// build it: a body with a character controller, its camera as a child, and
// the touch controls (move stick on the left, look area on the right).
#pragma once

#include "engine/core/scene.hpp"
#include "engine/physics/character_controller.hpp"
#include "engine/render/camera.hpp"
#include "engine/ui/floating_joystick.hpp"
#include "game/fpkit/mirrored_layout.hpp"
#include "game/fpkit/player_cam_controller.hpp"
#include "game/fpkit/player_controller.hpp"

namespace scenes {

struct PlayerRig {
    engine::GameObject* body = nullptr;    // tagged "Player"
    engine::GameObject* camera = nullptr;  // tagged "MainCamera", child of the body
    engine::GameObject* canvas = nullptr;  // the controls' canvas
    game::PlayerController* controller = nullptr;
    game::PlayerCamController* look = nullptr;
    engine::FloatingJoystick* joystick = nullptr;
    // The left-handed layout; a scene adds its own buttons (fire, reload, action).
    game::MirroredLayout* layout = nullptr;
};

PlayerRig buildPlayerRig(engine::Scene& s, const engine::Vec3& position, float walkSpeed);

}  // namespace scenes
