/*
 * Sets each crosshair bar straight to its kicked-out offset, then tweens it back to 0 over
 * fireRate times duration seconds, so a slower weapon settles more slowly.
 */
#include "game/shooter/aim_increase_animator.hpp"

#include "engine/tween/tween.hpp"
#include "engine/ui/ui_tweens.hpp"
#include "game/shooter/weapon.hpp"

namespace game {

void AimIncreaseAnimator::AnimateAim(const WeaponInfo& info) {
    const Weapon* w = Weapon::get();
    // With no weapon the spread is 0 and the bars get no kick.
    const float spread = w ? w->GetBulletSpread() : 0.0f;
    const float seconds = info.fireRate * duration;
    for (size_t i = 0; i < aimPartsX.size(); ++i) {
        engine::RectTransform* bar = aimPartsX[i].get();
        if (!bar) continue;
        // The last shot's tween is ended before the new offset is set, or it would go on moving
        // the bar.
        engine::rewindTweensOf(bar->gameObject());
        engine::killTweensOf(bar->gameObject());
        bar->anchoredPosition.x = (i == 0 ? -1.0f : 1.0f) * spread * static_cast<float>(increaseForce);
        engine::tweenAnchorPosX(*bar, 0, seconds);
    }
    for (size_t i = 0; i < aimPartsY.size(); ++i) {
        engine::RectTransform* bar = aimPartsY[i].get();
        if (!bar) continue;
        engine::rewindTweensOf(bar->gameObject());
        engine::killTweensOf(bar->gameObject());
        // Bar 0 goes down the screen; the canvas's y grows downwards.
        const float up = (i == 0 ? -1.0f : 1.0f) * spread * static_cast<float>(increaseForce);
        // A spread of 0.05 at force 400 makes up -20 for bar 0, so its y is 20.
        bar->anchoredPosition.y = -up;
        engine::tweenAnchorPosY(*bar, 0, seconds);
    }
}

}  // namespace game
