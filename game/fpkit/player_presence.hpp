// What interactable objects recognise as the player: the story player and the
// survival player both carry a component that implements it.
#pragma once

namespace game {

class PlayerPresence {
public:
    virtual ~PlayerPresence() = default;
};

}  // namespace game
