/*
 * Keeps the chase apart from showing and hiding: the routine begun at start never checks
 * griskEnabled, so the agent is still steered while the parts are hidden.
 */
#include "game/stalker/grisk.hpp"

#include "engine/core/debug.hpp"
#include "engine/core/engine.hpp"

namespace game {

void Grisk::start() {
    griskAgent = engine::Engine::current().scene().findObjectOfType<engine::NavMeshAgent>();
    audioSource = gameObject().getComponent<engine::AudioSource>();
    engine::NavMeshAgent* agent = griskAgent.get();
    engine::Debug::log("agent " + (agent ? agent->gameObject().name : std::string("null")));
    startRoutine(changePos());
}

engine::Routine Grisk::changePos() {
    co_await engine::wait(kChaseInterval);
    while (true) {
        // Both handles are read again after each wait, since either object may be gone by then;
        // such a pass sets no destination and the loop goes on.
        engine::NavMeshAgent* agent = griskAgent.get();
        engine::Transform* target = player.get();
        if (agent && target) agent->setDestination(target->position());
        co_await engine::wait(kChaseInterval);
    }
}

void Grisk::setVisible(bool visible) {
    // Set before the parts switch on, so a report raised during that already counts.
    griskEnabled = visible;
    if (engine::AudioSource* source = audioSource.get()) source->setEnabled(visible);
    for (const auto& part : griskParts)
        if (engine::GameObject* o = part.get()) o->setActive(visible);
}

// Only a report that arrives while the Grisk is shown counts: one that came
// before setVisible(true) saw a hidden monster.
void Grisk::onBecameVisible() {
    if (griskEnabled) userSeeGrisk = true;
}

// Clears the flag even while hidden; setVisible(false) does not reset it itself.
void Grisk::onBecameInvisible() { userSeeGrisk = false; }

}  // namespace game
