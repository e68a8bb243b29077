// The final scene the last door starts: the Grisk runs at the player
// screaming, the screen goes black and the main menu loads 6 s after the run.
#pragma once

#include "engine/anim/animator.hpp"
#include "engine/core/component.hpp"
#include "engine/core/game_object.hpp"
#include "game/fpkit/sound_player.hpp"

namespace game {

class griskAnimLastScene : public engine::Component {
public:
    engine::Handle<engine::Animator> griskAnim;  // "run"
    engine::Handle<SoundPlayer> griskScream;
    engine::Handle<engine::GameObject> blackScreen;
    engine::Handle<engine::GameObject> joysticks;
    engine::Handle<engine::GameObject> player;  // DialogHelper

    void start() override;

    void griskRun();
    void showBlackScreen();

private:
    engine::Routine showMenu();
};

}  // namespace game
