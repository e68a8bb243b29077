/*
 * The trigger only sets a flag, the run animation and the looping scream; the movement happens in
 * fixedUpdate, one step at a time. Destroying the Grisk ends it all, because both methods return
 * early once its handle is empty.
 */
#include "game/story/another_world_screamer.hpp"

#include "engine/anim/animator.hpp"
#include "engine/core/debug.hpp"
#include "engine/core/engine.hpp"

namespace game {

namespace {
constexpr float kLookBelowPlayer = 1.2f;
constexpr float kVanishPastX = 14;
constexpr float kVanishNearPlayer = 2;
}  // namespace

void AnotherWorldScreamer::onGriskTriggered() {
    engine::GameObject* g = grisk.get();
    if (!g) {
        // Its run is over; a later walk through the trigger starts nothing.
        engine::Debug::log("AnotherWorldScreamer: the Grisk has already gone");
        return;
    }
    griskTriggered = true;
    if (auto* a = g->getComponent<engine::Animator>()) a->setBool("run", true);
    if (auto* s = griskScream.get()) {
        s->setClip(griskScreamClip);
        s->setVolume(1);
        s->setLoop(true);
        s->setPitch(1);
        s->play();
    }
}

void AnotherWorldScreamer::fixedUpdate() {
    engine::GameObject* g = grisk.get();
    if (!g) return;
    engine::GameObject* p = player.get();
    engine::Transform& t = g->transform();
    if (griskTriggered && p) {
        // Turned before it moves, so each step follows the player's current place. The aim is
        // lowered: a player at height 1.5 is looked at near 0.3.
        t.lookAt(p->transform().position() - engine::Vec3(0, kLookBelowPlayer, 0));
        t.translate(t.forward() * griskSpeed);
    }
    // Tested even before the trigger, so a player within 2 units makes a waiting Grisk vanish too.
    const bool nearPlayer = p && glm::distance(t.position(), p->transform().position()) < kVanishNearPlayer;
    if (t.position().x > kVanishPastX || nearPlayer) engine::destroy(*g);
}

}  // namespace game
