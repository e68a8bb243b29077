// One weapon's catalogue record: identity and price for the shop, fire and
// magazine values for the shooter. Records are content, loaded from
// content/weapons/ and never changed at run time.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/engine.hpp"

namespace engine {
struct Sprite;
}

namespace game {

enum class WeaponType : int32_t { Menu = 0, Pistols = 1, Heavy = 2, Smgs = 3, Rifles = 4, Sniper = 5, Other = 6 };

struct WeaponInfo {
    // The asset's own name (its file name): what makes two records the same record.
    std::string assetName;

    std::string weaponName;
    int32_t price = 0;
    WeaponType type = WeaponType::Menu;
    std::shared_ptr<const engine::Sprite> sprite;
    engine::Template weaponTemplate;
    int32_t damage = 0;
    int32_t bulletsInHolder = 0;
    int32_t holdersCount = 0;
    float fireRate = 0;
    float fireDistance = 0;
    float spreadIncreaseBy = 0;
    float maxSpread = 0;
    int32_t vibroForce = 0;
    float reloadSpeed = 0;
    bool holdToFire = true;
    bool hasScope = false;
    float scopePower = 1;

    // Records are equal when their asset names are; anything else (null) only by identity.
    bool Equals(const WeaponInfo* other) const {
        if (other == this) return true;
        return other && other->assetName == assetName;
    }
};

using WeaponRecord = std::shared_ptr<const WeaponInfo>;

}  // namespace game
