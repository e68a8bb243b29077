// The survival Grisk's appearances: an endless cycle that waits a random
// pause, puts the Grisk near the player and sends it after them, and takes it
// away after a short lifetime once the player no longer looks at it. Pauses
// shrink and spots close in as items are collected.
#pragma once

#include <cstdint>

#include "engine/core/component.hpp"
#include "engine/core/math.hpp"
#include "game/stalker/grisk.hpp"
#include "game/survival/survival_player.hpp"

namespace game {

class SurvivalGriskSpawner : public engine::Component {
public:
    // Set when the spawner starts (its first frame).
    static SurvivalGriskSpawner* get() { return INSTANCE.get(); }

    engine::Handle<SurvivalPlayer> player;
    engine::Handle<Grisk> grisk;
    float radius = 1;  // kept for the scene; the placement tests no free space
    float griskMinSpawnRadius = 0;   // each item lowers it by 1
    float griskMaxSpawnRadius = 20;  // each item lowers it by 2
    int32_t minGriskSpawnDelay = 10;  // seconds, before division by the multiplier
    int32_t maxGriskSpawnDelay = 45;
    int32_t griskMinLifetime = 2;  // inclusive
    int32_t griskMaxLifetime = 4;  // exclusive
    float checkGriskVisibleToUserDelay = 4;
    engine::Vec3 griskTestPos{0, 0, 0};  // where the last placement put the Grisk

    void start() override;

    // On each world axis either exactly one unit to the negative side of the
    // player or a random offset between the radii; always at height 0.
    engine::Vec3 getGriskPossiblePosition() const;

    // Between two appearances, ends the pause under way `seconds` of real
    // time from now (for scripts that would otherwise wait minutes); false,
    // changing nothing, while the Grisk is out.
    bool appearIn(double seconds);

private:
    engine::Routine makeNoise();

    bool pausing_ = false;
    double nextPause_ = -1;  // the next pause, when appearIn has set it

    static inline engine::Handle<SurvivalGriskSpawner> INSTANCE;
};

}  // namespace game
