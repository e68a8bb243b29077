/*
 * Filters colliders by the Player component, so other bodies crossing the volume do not start the
 * run.
 */
#include "game/story/another_world_trigger.hpp"

#include "engine/physics/collider.hpp"
#include "game/fpkit/player.hpp"

namespace game {

void AnotherWorldTrigger::onTriggerEnter(engine::Collider& other) {
    if (!other.gameObject().getComponent<Player>()) return;
    if (auto* s = screamer.get()) s->onGriskTriggered();
}

}  // namespace game
