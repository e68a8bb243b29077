// The analytics event names the game logs, and the one call that logs them.
#pragma once

#include <string>

namespace game {

namespace events {
inline constexpr const char* MainMenuStartStory = "Main_menu_start_story";
inline constexpr const char* MainMenuStartSurvival = "Main_menu_start_survival";
inline constexpr const char* MainMenuStartShooter = "Main_menu_start_shooter";
inline constexpr const char* MainMenuGoToShop = "Main_menu_go_to_shop";
inline constexpr const char* PauseShowed = "Pause_showed";
inline constexpr const char* PauseContinue = "Pause_continue";
inline constexpr const char* PauseMenu = "Pause_menu";
// Composed names: the prefix followed directly by the value.
inline constexpr const char* AdErrorPrefix = "Zarvo_ad_error_";
inline constexpr const char* ShopBuyWeaponPrefix = "Shop_buy_weapon_";
}  // namespace events

// Logs through the analytics service; without one (some tests) it does nothing.
void logEvent(const std::string& name);

}  // namespace game
