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
    if (reloadRoutine || currentBullets == maxBulletsInHolder || allBulletsCount < 1) return;
    reloadRoutine = weapon->startRoutine(Reload());
}

engine::Routine WeaponReloadManager::Reload() {
    SaveLastReloadTime();
    ShowReloadIcon();
    StartReloadAnim();
    co_await engine::waitRealtime(reloadSpeed);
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
    Sequence.rewind();
    engine::Transform& t = weapon->transform();
    const float half = reloadSpeed * 0.5f;
    Sequence = engine::Sequence::create()
                   .join(engine::tweenLocalMove(t, startPos + engine::Vec3(-0.15f, 0, 0.3f), half)
                             .setLoops(2, engine::LoopType::Yoyo))
                   .join(engine::tweenLocalRotate(t, engine::Vec3(-26, -67.5f, 0), half)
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
