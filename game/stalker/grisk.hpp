// The monster's body: parts shown and hidden together, its audio source, a
// navigation agent steered at the player every half second, and whether the
// player sees it while it is shown.
#pragma once

#include <vector>

#include "engine/audio/audio_source.hpp"
#include "engine/core/component.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/routine.hpp"
#include "engine/nav/nav_mesh_agent.hpp"

namespace game {

class Grisk : public engine::Component {
public:
    static constexpr double kChaseInterval = 0.5;  // seconds of game time between destinations

    engine::Handle<engine::NavMeshAgent> griskAgent;   // taken at start
    engine::Handle<engine::AudioSource> audioSource;   // taken at start
    engine::Handle<engine::Transform> player;  // the chase stops cleanly if it goes
    std::vector<engine::Handle<engine::GameObject>> griskParts;
    bool userSeeGrisk = false;
    bool griskEnabled = false;

    void start() override;
    void setVisible(bool visible);
    void onBecameVisible() override;
    void onBecameInvisible() override;

private:
    engine::Routine changePos();
};

}  // namespace game
