// Walks the player's body by the move joystick through the character
// controller, on every physics step.
#pragma once

#include "engine/core/component.hpp"
#include "engine/core/math.hpp"
#include "engine/physics/character_controller.hpp"
#include "engine/ui/floating_joystick.hpp"

namespace game {

class PlayerController : public engine::Component {
public:
    float gravity = 20;
    float speed = 1;
    bool moving = true;  // while false the joystick is not read and the last velocity stays
    engine::Handle<engine::FloatingJoystick> moveJoystick;
    engine::Handle<engine::CharacterController> controller;  // the scene's first, found at start
    engine::Vec3 direction{0, 0, 0};

    void start() override;
    void fixedUpdate() override;
};

}  // namespace game
