// Which weapons the player owns and which one is chosen, as stored.
#pragma once

#include <cstdint>

#include "game/shell/weapon_info.hpp"

namespace game {

class WeaponsPrefs {
public:
    // The stored index, unchecked; lists indexed by it treat 0..4 only (see weaponSlot).
    static int32_t GetCurrentWeaponIndex();
    static void SetCurrentWeaponIndex(int32_t index);
    // The pistol ("Glock") is owned without a stored key.
    static bool HasWeapon(const WeaponInfo& weaponInfo);
    static void SetHasWeapon(const WeaponInfo& weaponInfo);

    // A stored index used to index a list of `count` weapon entries: 0 when out of range.
    static int32_t weaponSlot(int32_t index, size_t count);

private:
    static constexpr const char* PREF_HAS_WEAPON = "pref_has_weapon";
    static constexpr const char* PREF_CURRENT_WEAPON = "pref_current_weapon";
};

}  // namespace game
