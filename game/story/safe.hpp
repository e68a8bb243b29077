// The safe with the gun: without the password it sends the player to find the
// book; with it, it opens and starts the safe screamer.
#pragma once

#include "engine/core/game_object.hpp"
#include "game/fpkit/object_visible_checker.hpp"

namespace game {

class Safe : public ObjectVisibleChecker {
public:
    engine::Handle<engine::GameObject> player;        // carries Player and DialogHelper
    engine::Handle<engine::GameObject> btn;
    engine::Handle<engine::GameObject> safeScreamer;  // off until the safe opens
    engine::Handle<engine::GameObject> joysticks;     // hidden from the opening on
    engine::Handle<engine::GameObject> book;          // off until the first failed try

    void setup() override;
    void OnObjectVisibilityChanged(bool visible) override;

    void onBtnClickedOpenSafe();

private:
    bool opened = false;
};

}  // namespace game
