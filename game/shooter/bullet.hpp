// A fired bullet or pellet: carries its damage to the Grisk it strikes and
// leaves the world after its lifetime of game time. A pellet takes its holder
// with it when it is the holder's last. A bullet its weapon keeps for later
// shots is switched off and handed back instead of destroyed.
#pragma once

#include <cstdint>

#include "engine/core/component.hpp"
#include "engine/core/game_object.hpp"

namespace game {

class Weapon;

class Bullet : public engine::Component {
public:
    static constexpr const char* kTag = "BULLET";

    float destroyAfter = 2;
    int32_t damage = 0;
    // The object the shot made around this pellet; empty for a single bullet.
    engine::Handle<engine::GameObject> holder;
    // The weapon whose pool takes the shot back; empty: the shot is destroyed.
    engine::Handle<Weapon> firedBy;

    void start() override;
    // Sets the damage; the weapon pushes the body itself.
    void StartMove(int32_t newDamage) { damage = newDamage; }
    void DestroyBullet();
    // A kept bullet fired again: as a new one, no damage and no weapon yet,
    // and its lifetime begins when a new bullet's would, at the next frame.
    void Rearm();
    // Struck or out of time, and waiting for its weapon to put it away.
    bool isRetired() const { return retired_; }

private:
    engine::Routine lifetime(bool fromNextFrame);
    void remove();

    // Removed this frame and waiting to be put away, as a destroyed bullet
    // waits for the end of the frame.
    bool retired_ = false;
};

}  // namespace game
