// On the player: the animation after the Grisk is destroyed, with the player
// held still; its last event hands the controls back and makes the last door
// usable. Disabled until the circles enable it.
#pragma once

#include "engine/core/component.hpp"
#include "engine/core/game_object.hpp"

namespace game {

class EndAnimation : public engine::Component {
public:
    engine::Handle<engine::GameObject> joysticks;
    engine::Handle<engine::GameObject> hands;
    engine::Handle<engine::GameObject> lastDoor;  // carries a disabled openDoors

    void start() override;

    void soundNotification();
    void endAnim();
};

}  // namespace game
