// The flashlight lying in the house: taking it lights the one the player carries.
#pragma once

#include "engine/core/game_object.hpp"
#include "game/fpkit/object_visible_checker.hpp"

namespace game {

class Flashlight : public ObjectVisibleChecker {
public:
    engine::Handle<engine::GameObject> playerFlashlight;  // off until taken
    engine::Handle<engine::GameObject> player;            // its transform is the player's
    engine::Handle<engine::GameObject> btn;

    void setup() override;
    void OnObjectVisibilityChanged(bool visible) override;

    void onBtnClicked();
};

}  // namespace game
