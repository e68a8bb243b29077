#include "game/shooter/bullet.hpp"

#include "engine/core/engine.hpp"

namespace game {

void Bullet::start() { startRoutine(lifetime()); }

engine::Routine Bullet::lifetime() {
    co_await engine::wait(destroyAfter);
    remove();
}

void Bullet::DestroyBullet() { remove(); }

void Bullet::remove() {
    engine::destroy(gameObject());
    engine::GameObject* h = holder.get();
    if (!h || h->isDestroying()) return;
    for (engine::Transform* child : h->transform().children())
        if (child->gameObject().getComponent<Bullet>() && !child->gameObject().isDestroying()) return;
    engine::destroy(*h);
}

}  // namespace game
