// The five circles painted on the house floor: standing in them, the player
// lays the receipt's items down; with every line complete the Grisk is
// destroyed and the end animation follows 5 s later.
#pragma once

#include <array>

#include "engine/core/component.hpp"
#include "engine/core/game_object.hpp"
#include "engine/render/sprite_renderer.hpp"

namespace game {

class Govno : public engine::Component {
public:
    engine::Handle<engine::GameObject> player;  // Player, DialogHelper, EndAnimation
    engine::Handle<engine::GameObject> btn;
    engine::Handle<engine::GameObject> govnoEffect;
    engine::Handle<engine::GameObject> receiptButton;
    engine::Handle<engine::GameObject> joysticks;
    std::array<engine::Handle<engine::SpriteRenderer>, 5> circles;  // by counter slot

    void onTriggerEnter(engine::Collider& other) override;
    void onTriggerExit(engine::Collider& other) override;

    void updateCircles();
    // The ending: waits 5 s, starts the end animation and clears the circles away.
    engine::Routine destroy();
};

}  // namespace game
