// The shooter's player: the chosen weapon, health, the coins of this game and
// the four counters; takes the bites its Grisks decide (ShooterGrisk), and on
// death stores the results, sends them to the leaderboard, drops the weapon
// and starts the death camera.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/audio/audio_source.hpp"
#include "engine/core/game_object.hpp"
#include "engine/ui/text.hpp"
#include "game/shell/singleton_with_get.hpp"

namespace game {

class ShooterPlayer : public SingletonWithGet<ShooterPlayer> {
public:
    engine::Handle<engine::Text> healthText;
    engine::Handle<engine::Text> remainingGrisksText;
    engine::Handle<engine::Text> coinsText;
    engine::Handle<engine::Text> killsText;
    std::vector<engine::Handle<engine::GameObject>> weapons;  // in shop order, all inactive as authored
    engine::Handle<engine::AudioSource> deathAudioSource;
    int32_t healthCount = 100;
    bool deathAnimStarted = false;
    int32_t gainedCoins = 0;

    void start() override;

    void SetupWeapon();
    void DamagePlayer(int32_t damage);
    void UpdateHealthText();
    bool isDead() const { return healthCount <= 0; }
    void Death();
    void OnGriskKill();
    int32_t GetGainedCoins() const { return gainedCoins; }
    void AddToHealthCount(int32_t count);

protected:
    ShooterPlayer* getObject() override { return this; }

private:
    void dropWeapon();
    int remainingGrisks() const;
};

}  // namespace game
