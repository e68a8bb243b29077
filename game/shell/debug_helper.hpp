// Authoring aid kept in the story scene: its settings have no effect on the running game.
#pragma once

#include "engine/core/component.hpp"
#include "engine/core/game_object.hpp"

namespace game {

class DebugHelper : public engine::Component {
public:
    engine::Handle<engine::GameObject> player;
    engine::Handle<engine::GameObject> intro;
    bool autoSwitchToGameWindow = true;
    bool showIntro = true;
};

// Marks objects authored to fall under gravity; it has no behaviour of its own.
class GravityController : public engine::Component {};

}  // namespace game
