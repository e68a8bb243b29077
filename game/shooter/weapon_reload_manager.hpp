// The weapon's magazine and reserve: whether a shot may be fired, reloads
// (automatic or on the button) in real time, the reload icon, the rifle
// reload gesture and the bullet counter.
#pragma once

#include <cstdint>

#include "engine/core/math.hpp"
#include "engine/core/routine.hpp"
#include "engine/tween/sequence.hpp"

namespace game {

class Weapon;

class WeaponReloadManager {
public:
    WeaponReloadManager(Weapon& weapon, int32_t maxBulletsInHolder, int32_t holdersCount, float reloadSpeed);

    bool Shot();
    void StartReload();
    // Ends a running reload where it stands: no bullets move, the gesture stops.
    void StopReload();
    void UpdateCurrentBulletsText();
    bool IsReloadTimePassed() const;
    void SaveLastReloadTime();
    void AddToAllBullets(int32_t count);
    bool isReloading() const { return bool(reloadRoutine); }

    Weapon* weapon;
    int32_t maxBulletsInHolder;
    int32_t allBulletsCount;
    int32_t currentBullets;
    float reloadSpeed;
    engine::RoutineHandle reloadRoutine;
    int64_t lastReloadTime = 0;
    engine::Vec3 startPos;
    engine::Vec3 startRotation;
    engine::Sequence Sequence;

private:
    engine::Routine Reload();
    void ShowReloadIcon();
    void StartReloadAnim();
    bool IsNeedReload();
    // The last step of a reload: tops the magazine up from the reserve.
    void moveBullets();
};

}  // namespace game
