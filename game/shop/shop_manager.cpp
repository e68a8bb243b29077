/*
 * Keeps the shop's marks and balance in step with the stored weapon prefs and coins. A tap either
 * buys and equips, equips a weapon already owned, or does nothing; after a change the prefs are
 * flushed and UpdateWeaponsUi() redraws everything from what is stored, so no shop state is held
 * here.
 */
#include "game/shop/shop_manager.hpp"

#include <string>

#include "engine/core/debug.hpp"
#include "engine/core/engine.hpp"
#include "game/shell/analytics_events.hpp"
#include "game/shell/coins_manager.hpp"
#include "game/shell/scenes.hpp"
#include "game/shell/stored_prefs.hpp"
#include "game/shell/weapons_prefs.hpp"

namespace game {

static void setActive(const engine::Handle<engine::GameObject>& h, bool active) {
    if (auto* o = h.get()) o->setActive(active);
}

void ShopManager::start() { UpdateWeaponsUi(); }

const WeaponInfo& ShopManager::GetWeaponByIndex(int weaponIndex) const {
    static const WeaponInfo blank;
    const WeaponRecord* byIndex[] = {&pistol, &uzi, &xm, &ak, &machineGun};
    // Index 0 and anything outside 1 to 4 give the pistol, so the array is never read out of
    // bounds.
    const WeaponRecord& r = weaponIndex >= 1 && weaponIndex <= 4 ? *byIndex[weaponIndex] : pistol;
    if (!r) {
        engine::Debug::logError("shop: no weapon record at index " + std::to_string(weaponIndex));
        return blank;
    }
    return *r;
}

void ShopManager::UpdateWeaponsUi() {
    // All equipped marks go off first, so the previously equipped weapon does not keep its own.
    for (auto& e : equippedTexts) setActive(e, false);
    for (size_t i = 0; i < priceTexts.size(); ++i)
        setActive(priceTexts[i], !WeaponsPrefs::HasWeapon(GetWeaponByIndex(static_cast<int>(i))));
    const int32_t stored = WeaponsPrefs::GetCurrentWeaponIndex();
    // The slot is checked against the list's size because an empty list has no entry to show,
    // whatever slot comes back.
    if (const int32_t c = WeaponsPrefs::weaponSlot(stored, equippedTexts.size()); c < static_cast<int32_t>(equippedTexts.size()))
        setActive(equippedTexts[static_cast<size_t>(c)], true);
    // The equipped weapon's price is hidden even if it is not recorded as owned, so this must
    // follow the loop above.
    if (const int32_t c = WeaponsPrefs::weaponSlot(stored, priceTexts.size()); c < static_cast<int32_t>(priceTexts.size()))
        setActive(priceTexts[static_cast<size_t>(c)], false);
    if (auto* t = coinsText.get()) t->setText(std::to_string(CoinsManager::GetCoins()));
}

void ShopManager::OnWeaponClicked(int weaponIndex) {
    const WeaponInfo& w = GetWeaponByIndex(weaponIndex);
    if (!WeaponsPrefs::HasWeapon(w)) {
        // A price equal to the balance passes: 500 coins buy a weapon at 500, 499 do not.
        if (w.price > CoinsManager::GetCoins()) return;
        logEvent(std::string(events::ShopBuyWeaponPrefix) + std::to_string(weaponIndex));
        CoinsManager::RemoveCoins(w.price);
        WeaponsPrefs::SetCurrentWeaponIndex(weaponIndex);
        WeaponsPrefs::SetHasWeapon(w);
        // Coins gone and no gun must never be what a crash leaves.
        stored::flush();
        UpdateWeaponsUi();
    } else if (weaponIndex != WeaponsPrefs::GetCurrentWeaponIndex()) {
        WeaponsPrefs::SetCurrentWeaponIndex(weaponIndex);
        stored::flush();
        UpdateWeaponsUi();
    }
}

void ShopManager::OnBackPressed() { engine::SceneManager::loadScene(scenes::MainMenu); }

}  // namespace game
