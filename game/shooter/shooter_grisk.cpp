/*
 * Two routines and the collision callback drive a Grisk and meet in Death, which griskDied lets
 * run only once. One routine renews the walking target, the other bites, and bullets lower the
 * health. Death settles coins and wave count first, then strips the object and destroys it once it
 * has toppled.
 */
#include "game/shooter/shooter_grisk.hpp"

#include "engine/anim/animator.hpp"
#include "engine/core/engine.hpp"
#include "engine/physics/box_collider.hpp"
#include "engine/physics/collision.hpp"
#include "engine/tween/tween.hpp"
#include "game/shooter/bullet.hpp"
#include "game/shooter/grisk_spawner.hpp"
#include "game/shooter/hit_marker.hpp"
#include "game/shooter/shooter_player.hpp"

namespace game {

void ShooterGrisk::start() {
    audioSource = engine::Handle<engine::AudioSource>(gameObject().getComponent<engine::AudioSource>());
    // Health grows with the wave: 100 in wave 1, 140 in wave 5. Without a spawner the default of
    // 100 stays.
    if (auto* s = GriskSpawner::get()) healthCount = 10 * s->GetCurrentWave() + 90;
    griskAgent = engine::Handle<engine::NavMeshAgent>(gameObject().getComponent<engine::NavMeshAgent>());
    // The search also returns an animator on the Grisk itself; that one is skipped, as Death
    // destroys it and the look must still play its last state.
    for (engine::Animator* a : gameObject().getComponentsInChildren<engine::Animator>())
        if (&a->gameObject() != &gameObject()) look_ = engine::Handle<engine::Animator>(a);
    startRoutine(DestinationChecker());
    startRoutine(CheckFire());
}

// A missing player counts as dead, which is why DestinationChecker can use the player without a
// null check after this test.
static bool playerDead() {
    const ShooterPlayer* p = ShooterPlayer::get();
    return !p || p->isDead();
}

engine::Routine ShooterGrisk::DestinationChecker() {
    co_await engine::wait(0.5);
    while (true) {
        if (griskDied || playerDead()) {
            // For a Grisk already shot this returns at once and only the routine ends; for one
            // that outlived the player it starts the fall.
            Death();
            co_return;
        }
        if (auto* agent = griskAgent.get())
            agent->setDestination(ShooterPlayer::get()->gameObject().transform().position());
        co_await engine::wait(0.5);
    }
}

// Within reach, a Grisk bites at most every half second, which costs the player 40 health a
// second.
engine::Routine ShooterGrisk::CheckFire() {
    co_await engine::waitRealtime(0.5);
    while (!griskDied) {
        // The check keeps its real-time rhythm, but nothing bites a player
        // who stands behind the pause panel.
        ShooterPlayer* p = engine::Time::timeScale() > 0 ? ShooterPlayer::get() : nullptr;
        if (p) {
            const float d = glm::distance(transform().position(), p->gameObject().transform().position());
            if (d < kBiteDistance) {
                showState("bite");
                p->DamagePlayer(kBite);
            }
        }
        co_await engine::waitRealtime(0.5);
    }
}

void ShooterGrisk::showState(const char* state) {
    if (auto* a = look_.get()) a->play(state);
}

void ShooterGrisk::onCollisionEnter(const engine::Collision& collision) {
    engine::GameObject* other = collision.gameObject();
    if (!other || !other->compareTag(Bullet::kTag)) return;
    Bullet* b = other->getComponent<Bullet>();
    if (!b) return;
    healthCount -= b->damage;
    // Only a hit on a living Grisk counts for the player; a kill shows red.
    if (auto* marker = HitMarker::get(); marker && !griskDied) marker->Show(healthCount <= 0);
    if (healthCount <= 0) Death();
    else showState("hit");
    b->DestroyBullet();
}

void ShooterGrisk::Death() {
    if (griskDied) return;
    // Set before OnGriskKill, which recounts the living Grisks for the display and must leave this
    // one out.
    griskDied = true;
    const bool alive = !playerDead();
    if (alive)
        if (auto* a = audioSource.get()) a->play();
    showState(alive ? "die" : "fall");
    if (auto* p = ShooterPlayer::get()) p->OnGriskKill();
    engine::GameObject& o = gameObject();
    // The body lies in the scene for another second; without agent and box it no longer walks or
    // stops bullets.
    if (auto* anim = o.getComponent<engine::Animator>()) engine::destroy(*anim);
    if (auto* agent = o.getComponent<engine::NavMeshAgent>()) engine::destroy(*agent);
    if (auto* box = o.getComponent<engine::BoxCollider>()) engine::destroy(*box);
    engine::Handle<engine::GameObject> self(o);
    engine::tweenRotate(transform(), engine::Vec3(90, 0, 0), 1).onComplete([self] {
        if (auto* g = self.get()) engine::destroy(*g);
    });
    // Falls caused by the player's death are not reported, so they do not count towards beating
    // the wave.
    if (alive)
        if (auto* s = GriskSpawner::get()) s->NotifyGriskDied();
}

}  // namespace game
