// The Grisk at the electric panel: holds the player still and facing its head
// while the electricity crackles, then vanishes with a bang.
#pragma once

#include "engine/core/component.hpp"
#include "engine/core/game_object.hpp"
#include "game/fpkit/player_controller.hpp"
#include "game/story/electric.hpp"

namespace game {

class ElectricScreamer : public engine::Component {
public:
    engine::Handle<PlayerController> player;
    engine::Handle<Electric> electric;
    engine::Handle<engine::GameObject> electroSound;
    engine::Handle<engine::GameObject> bangSound;  // off until the bang
    engine::Handle<engine::GameObject> light;
    engine::Handle<engine::GameObject> grisk;
    engine::Handle<engine::GameObject> griskHead;
    float destroyDelay = 1;      // seconds from the start to the bang
    float bangDestroyDelay = 1;  // seconds from the bang to the end

    void start() override;
    void update() override;
    void onDestroy() override;

    // Called by the screamer's animation: lets the lever swing back.
    void turnLever();

private:
    engine::Routine destroing();
};

}  // namespace game
