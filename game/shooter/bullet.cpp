#include "game/shooter/bullet.hpp"

#include "engine/core/engine.hpp"

namespace game {

void Bullet::start() { startRoutine(lifetime()); }

engine::Routine Bullet::lifetime() {
    co_await engine::wait(destroyAfter);
    engine::destroy(gameObject());
}

void Bullet::DestroyBullet() { engine::destroy(gameObject()); }

}  // namespace game
