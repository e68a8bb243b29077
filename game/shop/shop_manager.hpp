// The shop screen: five weapons with their price and equipped marks, the coin
// balance, buying and equipping.
#pragma once

#include <vector>

#include "engine/core/game_object.hpp"
#include "engine/ui/text.hpp"
#include "game/shell/singleton_with_get.hpp"
#include "game/shell/weapon_info.hpp"

namespace game {

class ShopManager : public SingletonWithGet<ShopManager> {
public:
    WeaponRecord pistol;
    WeaponRecord uzi;
    WeaponRecord xm;
    WeaponRecord ak;
    WeaponRecord machineGun;
    engine::Handle<engine::Text> coinsText;
    std::vector<engine::Handle<engine::GameObject>> equippedTexts;  // per shop index
    std::vector<engine::Handle<engine::GameObject>> priceTexts;     // per shop index

    void start() override;

    void UpdateWeaponsUi();
    void OnWeaponClicked(int weaponIndex);
    void OnBackPressed();

protected:
    ShopManager* getObject() override { return this; }

private:
    const WeaponInfo& GetWeaponByIndex(int weaponIndex) const;
};

}  // namespace game
