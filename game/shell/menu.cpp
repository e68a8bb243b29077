/*
 * Shows the stored coins and score as they stand when the menu starts, and sends all four buttons
 * through startLoad() with their own event and scene. The two figures are not read again while the
 * menu is up.
 */
#include "game/shell/menu.hpp"

#include <string>

#include "engine/core/engine.hpp"
#include "game/shell/analytics_events.hpp"
#include "game/shell/coins_manager.hpp"
#include "game/shell/scenes.hpp"
#include "game/shell/user_prefs_manager.hpp"

namespace game {

void Menu::start() {
    if (auto* t = coinsCountText.get()) t->setText(std::to_string(CoinsManager::GetCoins()));
    if (auto* t = killsCountText.get()) t->setText(std::to_string(UserPrefsManager::GetScore()));
}

void Menu::startLoad(const char* event, int buildIndex) {
    logEvent(event);
    // The overlay is raised before the load is requested, so that it can cover the wait.
    if (auto* l = loading.get()) l->setActive(true);
    engine::SceneManager::loadScene(buildIndex);
}

void Menu::startStory() { startLoad(events::MainMenuStartStory, scenes::Story); }
void Menu::startSurvival() { startLoad(events::MainMenuStartSurvival, scenes::Survival); }
void Menu::startShooter() { startLoad(events::MainMenuStartShooter, scenes::Shooter); }
void Menu::GoToShop() { startLoad(events::MainMenuGoToShop, scenes::Shop); }

}  // namespace game
