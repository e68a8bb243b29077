/*
 * Passes a reload click to the current weapon's reload manager, if both exist.
 */
#include "game/shooter/reload_ui_manager.hpp"

#include "game/shooter/weapon.hpp"

namespace game {

void ReloadUiManager::OnReloadBtnClicked() {
    if (auto* w = Weapon::get(); w && w->weaponReloadManager) w->weaponReloadManager->StartReload();
}

}  // namespace game
