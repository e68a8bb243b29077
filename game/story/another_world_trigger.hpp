// The trigger volume in the forest that sets the running Grisk off when the
// player walks into it.
#pragma once

#include "engine/core/component.hpp"
#include "game/story/another_world_screamer.hpp"

namespace game {

class AnotherWorldTrigger : public engine::Component {
public:
    engine::Handle<AnotherWorldScreamer> screamer;

    void onTriggerEnter(engine::Collider& other) override;
};

}  // namespace game
