#include "game/fpkit/player_controller.hpp"

#include "engine/core/engine.hpp"

namespace game {

void PlayerController::start() {
    controller = engine::Handle<engine::CharacterController>(
        gameObject().scene().findObjectOfType<engine::CharacterController>());
}

void PlayerController::fixedUpdate() {
    const float dt = static_cast<float>(engine::Time::deltaTime());
    if (moving) {
        const engine::FloatingJoystick* stick = moveJoystick.get();
        const float h = stick ? stick->horizontal() : 0.0f;
        const float v = stick ? stick->vertical() : 0.0f;
        direction = transform().transformDirection({h, 0, v}) * speed;
        // Rebuilt every step: the fall speed never accumulates.
        direction.y -= gravity * dt;
    }
    // A cut-scene may switch the controller off while it moves the body itself.
    if (auto* c = controller.get(); c && c->isActiveAndEnabled()) c->move(direction * dt);
}

}  // namespace game
