// The weapon in the player's hands: fires physics bullets towards the point
// under the crosshair plus a spread that grows while firing and shrinks on its
// own, keeps its fire rate by the wall clock, vibrates, kicks back, widens the
// crosshair and leaves the magazine to its reload manager.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/audio/audio_source.hpp"
#include "engine/core/engine.hpp"
#include "engine/render/camera.hpp"
#include "engine/tween/sequence.hpp"
#include "game/shell/singleton_with_get.hpp"
#include "game/shooter/bullet_pool.hpp"
#include "game/shooter/weapon_reload_manager.hpp"
#include "game/shell/weapon_info.hpp"

namespace game {

class Weapon : public SingletonWithGet<Weapon> {
public:
    WeaponRecord WeaponInfo;
    engine::Template bullet;  // one bullet, or a holder whose children are pellets
    // The shots this weapon fired that died, kept for its next ones.
    BulletPool bulletPool;
    engine::Handle<engine::GameObject> bulletOut;  // the muzzle
    engine::RoutineHandle fireRoutine;
    std::unique_ptr<WeaponReloadManager> weaponReloadManager;
    engine::Handle<engine::AudioSource> audioSource;
    int64_t lastShotTime = 0;
    engine::Vec3 startPos{0, 0, 0};
    engine::Sequence sequence;
    float bulletSpread = 0;
    // Set once the gun has left the player's hands: it fires and reloads no more.
    bool disarmed = false;

    void start() override;
    void fixedUpdate() override;
    // Puts away the bullets that went this frame: the last the frame does
    // with them, as a destroy is.
    void lateUpdate() override;
    void onDisable() override;

    void Setup(WeaponRecord weaponInfo);
    float GetBulletSpread() const { return bulletSpread; }
    void StartFire();
    void StopFire();
    // Before the gun is dropped: no more shots or reloads, and no tween moves
    // it, since its local pose becomes a world pose once it is detached.
    void Disarm();
    void LaunchBullet(float spread);
    void AnimateShot();
    // Puts the gun back where the last recoil began and frees that recoil.
    void StopRecoil();
    engine::Camera::Ray GetRayForBullet() const;
    engine::Vec3 GetSpreadVector(float spread, const engine::Vec3& target) const;
    bool IsFireRateTimePassed() const;
    void SaveLastShootTime();

    const game::WeaponInfo& info() const;

protected:
    Weapon* getObject() override { return this; }

private:
    engine::Routine Fire();
    int32_t drawDamage() const;

    // The pattern of a shot's vibration, kept so a shot makes no list.
    std::vector<int64_t> vibration_;
};

}  // namespace game
