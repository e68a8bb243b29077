#include "game/shooter/bullet.hpp"

#include "engine/core/engine.hpp"
#include "game/shooter/weapon.hpp"

namespace game {

void Bullet::start() { startRoutine(lifetime(false)); }

void Bullet::Rearm() {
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

bool hasLivePellet(engine::GameObject& holder) {
    for (engine::Transform* child : holder.transform().children()) {
        engine::GameObject& o = child->gameObject();
        if (o.getComponent<Bullet>() && o.activeSelf() && !o.isDestroying()) return true;
    }
    return false;
}

}  // namespace

void Bullet::remove() {
    engine::GameObject* h = holder.get();
    Weapon* weapon = firedBy.get();
    if (weapon && !gameObject().isDestroying()) {
        // Kept for a later shot: switched off now, so it leaves the world
        // at once and strikes nothing more.
        if (!h) {
            if (!weapon->bulletPool.giveBack(gameObject())) engine::destroy(gameObject());
            return;
        }
        gameObject().setActive(false);
        if (!hasLivePellet(*h) && !weapon->bulletPool.giveBack(*h)) engine::destroy(*h);
        return;
    }
    engine::destroy(gameObject());
    if (!h || h->isDestroying()) return;
    for (engine::Transform* child : h->transform().children())
        if (child->gameObject().getComponent<Bullet>() && !child->gameObject().isDestroying()) return;
    engine::destroy(*h);
}

}  // namespace game
