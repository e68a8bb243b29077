/*
 * Builds the shop's canvas: a balance, five weapon cards in a row and a back button, all wired to
 * one ShopManager. The weapon records supply each card's name, damage and price, while the manager
 * is handed the texts it works on. A tap on a card reaches the manager by card index, and a second
 * listener on the same button compares price, ownership and coins for the refusal.
 */
#include <string>

#include "game/fpkit/ambience.hpp"
#include "game/shell/coins_manager.hpp"
#include "game/shell/weapons_prefs.hpp"
#include "game/shop/card_refusal.hpp"
#include "game/shop/shop_manager.hpp"
#include "scenes/game_content.hpp"
#include "scenes/scene_table.hpp"
#include "scenes/ui_kit.hpp"

namespace scenes {

using engine::Text;

void buildShop(engine::Scene& s) {
    // At least five records are needed, in the order pistol, uzi, xm, ak, machine gun: the
    // manager's fields, the object names and the pictures below are all matched to them by index.
    const auto weapons = GameContent::get().shopWeapons();
    GameObject& ui = canvas(s, "ShopCanvas");
    image(ui, "Backdrop", {{0.5f, 0.5f}, {0, 0}, {1920, 1080}}, {0.03f, 0.03f, 0.04f, 1}).raycastTarget = false;
    label(ui, "Title", {{0.5f, 0}, {0, 110}, {900, 140}}, "SHOP", 110, Text::Alignment::MiddleCenter, colors::kBlood);

    auto& shop = s.createObject("ShopManager").addComponent<game::ShopManager>();
    shop.pistol = weapons[0];
    shop.uzi = weapons[1];
    shop.xm = weapons[2];
    shop.ak = weapons[3];
    shop.machineGun = weapons[4];

    GameObject& balance = element(ui, "Balance", {{1, 0}, {-260, 110}, {420, 100}});
    label(balance, "CoinsLabel", {{0, 0.5f}, {80, 0}, {160, 80}}, "COINS", 40, Text::Alignment::MiddleLeft, colors::kDim);
    // Set before the cards are built, since each card's refusal takes this text as its balance.
    shop.coinsText = label(balance, "CoinsText", {{1, 0.5f}, {-110, 0}, {220, 80}}, "0", 52,
                           Text::Alignment::MiddleRight, colors::kGold);

    const char* names[] = {"PistolButton", "UziButton", "XmButton", "AkButton", "MachineGunButton"};
    // Each card's picture: the weapon's model drawn by the build (content/ui/weapon_*.png).
    const char* pictures[] = {"weapon_pistol", "weapon_uzi", "weapon_xm", "weapon_ak", "weapon_machine_gun"};
    // The click handlers hold a handle and check it on each press, rather than keeping a reference
    // to the manager.
    engine::Handle<game::ShopManager> h(shop);
    for (int i = 0; i < 5; ++i) {
        const game::WeaponInfo& w = *weapons[static_cast<size_t>(i)];
        // Centres run -720, -360, 0, 360, 720; cards 320 wide leave gaps of 40, and the row ends
        // at 880 either side, inside the 1920 backdrop.
        const float x = -720.0f + 360.0f * static_cast<float>(i);
        engine::Button& entry = button(ui, names[i], {{0.5f, 0.5f}, {x, 0}, {320, 420}}, "", [h, i] {
            if (auto* m = h.get()) m->OnWeaponClicked(i);
        });
        GameObject& o = entry.gameObject();
        label(o, "Name", {{0.5f, 0}, {0, 55}, {300, 70}}, w.weaponName, 44);
        engine::Image& picture = image(o, "Picture", {{0.5f, 0.5f}, {0, -35}, {300, 150}}, {1, 1, 1, 1});
        picture.sprite = uiPicture(pictures[i]);
        picture.raycastTarget = false;
        label(o, "Damage", {{0.5f, 0.5f}, {0, 70}, {300, 60}}, "damage " + std::to_string(w.damage), 32,
              Text::Alignment::MiddleCenter, colors::kDim);
        // The price mark's text is authored from the record: the shop only shows or hides it.
        Text& price = label(o, "Price", {{0.5f, 1}, {0, -60}, {300, 70}}, std::to_string(w.price) + " coins", 40,
                            Text::Alignment::MiddleCenter, colors::kGold);
        // Pushed once per card, as equippedTexts is, so an index means the same weapon in both
        // lists and in OnWeaponClicked.
        shop.priceTexts.push_back(price.gameObject());
        // A tap the balance does not cover is seen to be refused.
        auto& refuse = o.addComponent<game::CardRefusal>();
        refuse.price = price;
        refuse.balance = shop.coinsText;
        // The record is captured by value because the weapons list is local to this function.
        // Ownership and coins are read at the tap, so earlier purchases count.
        entry.onClick.addListener([r = engine::Handle<game::CardRefusal>(refuse), weapon = weapons[static_cast<size_t>(i)]] {
            if (auto* c = r.get())
                c->refuseIfShort(weapon->price, game::WeaponsPrefs::HasWeapon(*weapon), game::CoinsManager::GetCoins());
        });
        // Shares the price's rectangle, so showing both at once would print one over the other.
        shop.equippedTexts.push_back(label(o, "Equipped", {{0.5f, 1}, {0, -60}, {300, 70}}, "EQUIPPED", 40,
                                           Text::Alignment::MiddleCenter, colors::kBlood)
                                         .gameObject());
    }
    pressedByBack(button(ui, "BackButton", {{0, 0}, {200, 110}, {280, 110}}, "BACK",
                         call(shop, &game::ShopManager::OnBackPressed)));
    // A low drone under the racks, on the music volume.
    auto& drone = s.createObject("Ambience_drone").addComponent<game::Ambience>();
    drone.clip = "drone";
    drone.volume = 0.7f;
    // Stated outright because the bed helper used by other scenes defaults to Effects.
    drone.group = engine::AudioGroup::Music;
}

}  // namespace scenes
