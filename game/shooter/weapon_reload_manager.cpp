#include "game/shooter/weapon_reload_manager.hpp"

#include <algorithm>
#include <string>

#include "engine/core/engine.hpp"
#include "engine/tween/tween.hpp"
#include "engine/ui/ui_tweens.hpp"
#include "game/shooter/reload_ui_manager.hpp"
#include "game/shooter/weapon.hpp"

namespace game {

WeaponReloadManager::WeaponReloadManager(Weapon& w, int32_t maxBullets, int32_t holdersCount, float speed)
    : weapon(&w),
      maxBulletsInHolder(maxBullets),
      allBulletsCount(maxBullets * holdersCount),
      currentBullets(maxBullets),
      reloadSpeed(speed),
      startPos(w.transform().localPosition()),
      startRotation(w.transform().localEulerAngles()) {
    UpdateCurrentBulletsText();
}

void WeaponReloadManager::moveBullets() {
    const int32_t take = std::min(allBulletsCount, maxBulletsInHolder - currentBullets);
    currentBullets += take;
    allBulletsCount -= take;
}

bool WeaponReloadManager::Shot() {
    if (reloadRoutine) {
        if (!IsReloadTimePassed()) return false;
        // Overdue by the wall clock: finish it here, as its last step would.
        weapon->stopRoutine(reloadRoutine);
        reloadRoutine = {};
        moveBullets();
    }
    return !IsNeedReload();
}

bool WeaponReloadManager::IsNeedReload() {
    if (currentBullets > 0) return false;
    StartReload();
    return true;
}

void WeaponReloadManager::StartReload() {
    if (weapon->disarmed || reloadRoutine || currentBullets == maxBulletsInHolder || allBulletsCount < 1) return;
    reloadRoutine = weapon->startRoutine(Reload());
}

void WeaponReloadManager::StopReload() {
    if (reloadRoutine) weapon->stopRoutine(reloadRoutine);
    reloadRoutine = {};
    Sequence.kill();
}

engine::Routine WeaponReloadManager::Reload() {
    SaveLastReloadTime();
    ShowReloadIcon();
    StartReloadAnim();
    // Timed by the wall clock, as the overdue test in Shot() is; every frame
    // spent behind the pause panel moves the start on by its length, so a
    // paused reload neither finishes nor becomes overdue.
    while (!IsReloadTimePassed()) {
        const int64_t before = engine::Time::wallClockMillis();
        co_await engine::nextFrame();
        if (engine::Time::timeScale() <= 0) lastReloadTime += engine::Time::wallClockMillis() - before;
    }
    moveBullets();
    UpdateCurrentBulletsText();
    reloadRoutine = {};
}

void WeaponReloadManager::ShowReloadIcon() {
    ReloadUiManager* ui = ReloadUiManager::get();
    engine::Image* icon = ui ? ui->reloadImage.get() : nullptr;
    if (!icon) return;
    icon->setFillAmount(0);
    engine::Handle<engine::Image> h(*icon);
    engine::tweenFillAmount(*icon, 1, reloadSpeed).setEase(engine::Ease::Linear).onComplete([h] {
        if (auto* i = h.get()) i->setFillAmount(0);
    });
}

void WeaponReloadManager::StartReloadAnim() {
    Weapon* w = Weapon::get();
    if (!w || w->info().type != WeaponType::Rifles) return;
    // Rewound alone a sequence only pauses, and a paused one is never auto-killed.
    Sequence.rewind();
    Sequence.kill();
    // A recoil still playing would pull the gun towards its own pose against the gesture.
    weapon->StopRecoil();
    engine::Transform* t = &weapon->transform();
    const engine::Handle<engine::GameObject> target(weapon->gameObject());
    const float half = reloadSpeed * 0.5f;
    // From the stored pose, not from wherever the gun is now: each yoyo ends
    // where it started, so a gesture begun mid-recoil would end there for good.
    const engine::Vec3 fromPos = startPos;
    const engine::Quat fromRot = engine::quatFromEuler(startRotation);
    Sequence = engine::Sequence::create()
                   .join(engine::tweenValue<engine::Vec3>(
                             target, [fromPos] { return fromPos; },
                             [t](const engine::Vec3& v) { t->setLocalPosition(v); },
                             startPos + engine::Vec3(-0.15f, 0, 0.3f), half)
                             .setLoops(2, engine::LoopType::Yoyo))
                   .join(engine::tweenValue<engine::Quat>(
                             target, [fromRot] { return fromRot; },
                             [t](const engine::Quat& q) { t->setLocalRotation(q); },
                             engine::quatFromEuler(engine::Vec3(-26, -67.5f, 0)), half)
                             .setLoops(2, engine::LoopType::Yoyo));
}

void WeaponReloadManager::UpdateCurrentBulletsText() {
    if (!weapon || weapon->gameObject().isDestroying()) return;
    ReloadUiManager* ui = ReloadUiManager::get();
    if (auto* t = ui ? ui->bulletsCountText.get() : nullptr)
        t->setText(std::to_string(currentBullets) + "/" + std::to_string(allBulletsCount));
}

bool WeaponReloadManager::IsReloadTimePassed() const {
    const float elapsed = static_cast<float>(engine::Time::wallClockMillis() - lastReloadTime);
    return elapsed > weapon->info().reloadSpeed * 1000.0f;
}

void WeaponReloadManager::SaveLastReloadTime() { lastReloadTime = engine::Time::wallClockMillis(); }

void WeaponReloadManager::AddToAllBullets(int32_t count) {
    allBulletsCount += count;
    UpdateCurrentBulletsText();
}

}  // namespace game
