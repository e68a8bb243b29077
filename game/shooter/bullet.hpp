// A fired bullet or pellet: carries its damage to the Grisk it strikes and
// removes itself after its lifetime of game time. A pellet takes its holder
// with it when it is the holder's last.
#pragma once

#include <cstdint>

#include "engine/core/component.hpp"
#include "engine/core/game_object.hpp"

namespace game {

class Bullet : public engine::Component {
public:
    static constexpr const char* kTag = "BULLET";

    float destroyAfter = 2;
    int32_t damage = 0;
    // The object the shot made around this pellet; empty for a single bullet.
    engine::Handle<engine::GameObject> holder;

    void start() override;
    // Sets the damage; the weapon pushes the body itself.
    void StartMove(int32_t newDamage) { damage = newDamage; }
    void DestroyBullet();

private:
    engine::Routine lifetime();
    void remove();
};

}  // namespace game
