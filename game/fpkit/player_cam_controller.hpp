// Turns the player's body left and right and tilts the camera up and down by
// screen drags, applied on physics steps. Once the shooter's death animation
// has taken the camera, the fog turns red instead.
#pragma once

#include <functional>

#include "engine/core/game_object.hpp"
#include "engine/ui/pointer_event_data.hpp"
#include "game/shell/singleton_with_get.hpp"

namespace game {

class PlayerCamController : public SingletonWithGet<PlayerCamController> {
public:
    engine::Handle<engine::GameObject> playerBody;  // the camera is its child
    float verticalRotationSpeed = 0.15f;            // degrees per pixel
    float horizontalRotationSpeed = 0.2f;
    float clampValue = 80;

    void fixedUpdate() override;

    // Takes a drag; its delta is in screen pixels (x right, y down as touches arrive).
    void HandleLookJoystick(const engine::PointerEventData& eventData);

    // The shooter's camera shake on a bite.
    void AnimateDamage();
    // The shooter's death: the camera sinks to the body, turns to face straight
    // up and the fog starts to redden; `whenDone` runs when it is over (2.4 s).
    void StartDeathAnim(std::function<void()> whenDone = {});
    bool isDying() const { return startChangingFogColor; }

    // Turns the look to face a world point at once and keeps it there, so the
    // physics steps hold the new view and later drags turn on from it (a
    // screamer takes the player's gaze this way).
    void lookAt(const engine::Vec3& worldTarget);

    // While held, a scripted scene turns the camera and body itself: the look
    // angles are still taken from drags but not applied. Let go, the view is
    // the player's own look angles again.
    void holdLook(bool hold) { lookHeld = hold; }
    bool lookIsHeld() const { return lookHeld; }

    float lookYaw() const { return horizontal; }
    float lookPitch() const { return vertical; }

protected:
    PlayerCamController* getObject() override { return this; }

private:
    void applyLook();

    float horizontal = 0;
    float vertical = 0;
    bool startChangingFogColor = false;
    bool lookHeld = false;
};

}  // namespace game
