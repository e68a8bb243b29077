// One Grisk of a wave: walks to the player on the navmesh, bites when close,
// takes bullets, and on death pays the player, tells the spawner, falls over
// and disappears. Once the player is dead it falls at its next check, unpaid.
// Its look, an animator on a child, walks, bites as it bites, flinches when
// shot, and dies (shot) or falls (the player dead) as it goes over.
//
// Who decides a bite in the shooter: each Grisk on its own, every 0.5 s of
// real time (the player nearer than kBiteDistance and the game not paused);
// ShooterPlayer only takes the damage.
#pragma once

#include <cstdint>

#include "engine/anim/animator.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/core/component.hpp"
#include "engine/nav/nav_mesh_agent.hpp"

namespace game {

class ShooterGrisk : public engine::Component {
public:
    static constexpr int32_t kBite = 20;
    static constexpr float kBiteDistance = 2;

    engine::Handle<engine::NavMeshAgent> griskAgent;
    int32_t healthCount = 100;
    bool griskDied = false;
    engine::Handle<engine::AudioSource> audioSource;

    void start() override;
    void onCollisionEnter(const engine::Collision& collision) override;
    void Death();

private:
    void showState(const char* state);

    engine::Handle<engine::Animator> look_;  // the model's animator, on a child
    engine::Routine DestinationChecker();  // game time
    engine::Routine CheckFire();           // real time
};

}  // namespace game
