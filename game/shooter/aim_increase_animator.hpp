// The crosshair: each shot kicks its bars out by the current spread and lets
// them glide back.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/ui/rect_transform.hpp"
#include "game/shell/singleton_with_get.hpp"
#include "game/shell/weapon_info.hpp"

namespace game {

class AimIncreaseAnimator : public SingletonWithGet<AimIncreaseAnimator> {
public:
    std::vector<engine::Handle<engine::RectTransform>> aimPartsX;  // index 0 moves left, the rest right
    std::vector<engine::Handle<engine::RectTransform>> aimPartsY;  // index 0 moves down, the rest up
    int32_t increaseForce = 400;
    float duration = 1;

    void AnimateAim(const WeaponInfo& weaponInfo);

protected:
    AimIncreaseAnimator* getObject() override { return this; }
};

}  // namespace game
