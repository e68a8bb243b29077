// Shows a group of house objects only while the player is inside this trigger volume.
#pragma once

#include "engine/core/component.hpp"
#include "engine/core/game_object.hpp"

namespace game {

class HouseVisibilityHandler : public engine::Component {
public:
    engine::Handle<engine::GameObject> houseEntities;

    void onTriggerEnter(engine::Collider& other) override;
    void onTriggerExit(engine::Collider& other) override;
};

}  // namespace game
