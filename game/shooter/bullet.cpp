#include "game/shooter/bullet.hpp"

#include "engine/core/engine.hpp"
#include "game/shooter/weapon.hpp"

namespace game {

void Bullet::start() { startRoutine(lifetime(false)); }

void Bullet::Rearm() {
    retired_ = false;
    damage = 0;
    holder = {};
    firedBy = {};
    // One that never started starts as a new one does, and so gets its lifetime there.
    if (started() && isActiveAndEnabled()) startRoutine(lifetime(true));
}

engine::Routine Bullet::lifetime(bool fromNextFrame) {
    // A new bullet's start runs in the frame after its shot: a rearmed one
    // counts its life from the same moment.
    if (fromNextFrame) co_await engine::nextFrame();
    co_await engine::wait(destroyAfter);
    remove();
}

void Bullet::DestroyBullet() { remove(); }

namespace {

bool isLive(engine::GameObject& o) {
    const Bullet* b = o.getComponent<Bullet>();
    return b && b->isLive() && !b->isRetired() && !o.isDestroying();
}

bool hasLivePellet(engine::GameObject& holder) {
    for (engine::Transform* child : holder.transform().children())
        if (isLive(child->gameObject())) return true;
    return false;
}

}  // namespace

void Bullet::remove() {
    engine::GameObject* h = holder.get();
    Weapon* weapon = firedBy.get();
    // Kept for a later shot when its weapon is there to put it away at the
    // end of the frame; until then it is in the world as a destroyed one is.
    if (weapon && weapon->isActiveAndEnabled() && !gameObject().isDestroying()) {
        if (retired_) return;
        if (!weapon->bulletPool.retire(gameObject())) {
            engine::destroy(gameObject());
            return;
        }
        retired_ = true;
        if (h && !hasLivePellet(*h) && !weapon->bulletPool.retire(*h)) engine::destroy(*h);
        return;
    }
    engine::destroy(gameObject());
    if (!h || h->isDestroying()) return;
    for (engine::Transform* child : h->transform().children())
        if (child->gameObject().getComponent<Bullet>() && !child->gameObject().isDestroying()) return;
    engine::destroy(*h);
}

}  // namespace game
