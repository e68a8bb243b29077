/*
 * Keeps ownership as one key per weapon, the prefix joined to weaponName, so renaming a weapon
 * loses its stored ownership.
 */
#include "game/shell/weapons_prefs.hpp"

#include <string>

#include "game/shell/stored_prefs.hpp"

namespace game {

int32_t WeaponsPrefs::GetCurrentWeaponIndex() { return stored::getInt(PREF_CURRENT_WEAPON, 0); }

void WeaponsPrefs::SetCurrentWeaponIndex(int32_t index) { stored::setInt(PREF_CURRENT_WEAPON, index); }

bool WeaponsPrefs::HasWeapon(const WeaponInfo& weaponInfo) {
    if (weaponInfo.weaponName == "Glock") return true;
    return stored::getInt(std::string(PREF_HAS_WEAPON) + weaponInfo.weaponName, 0) == 1;
}

void WeaponsPrefs::SetHasWeapon(const WeaponInfo& weaponInfo) {
    stored::setInt(std::string(PREF_HAS_WEAPON) + weaponInfo.weaponName, 1);
}

int32_t WeaponsPrefs::weaponSlot(int32_t index, size_t count) {
    // With a count of 5, 4 stays 4 while 5 and -1 give 0; an empty list also gives 0, which its
    // caller cannot index.
    return index >= 0 && static_cast<size_t>(index) < count ? index : 0;
}

}  // namespace game
