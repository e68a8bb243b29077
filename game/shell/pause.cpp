/*
 * Ties the pause panel to the time scale: opening sets it to 0 and closing to 1. The panel's
 * active flag is the only record of being paused, and both the toggle and AdsManager read it
 * through isPanelOpen().
 */
#include "game/shell/pause.hpp"

#include "engine/core/debug.hpp"
#include "engine/core/engine.hpp"
#include "game/shell/ads_manager.hpp"
#include "game/shell/analytics_events.hpp"
#include "game/shell/scenes.hpp"

namespace game {

void Pause::start() {
    if (auto* p = pausePanel.get()) p->setActive(false);
}

bool Pause::isPanelOpen() const {
    auto* p = pausePanel.get();
    return p && p->activeSelf();
}

void Pause::changePauseVisible() {
    if (isPanelOpen()) {
        ContinueGame();
    } else {
        // Logged here and not in PauseGame(), whereas ContinueGame() logs its own event.
        logEvent(events::PauseShowed);
        PauseGame();
    }
}

void Pause::PauseGame() {
    engine::Debug::log("pause");
    engine::Time::setTimeScale(0);
    if (auto* p = pausePanel.get()) p->setActive(true);
}

void Pause::ContinueGame() {
    engine::Debug::log("cont");
    logEvent(events::PauseContinue);
    engine::Time::setTimeScale(1);
    if (auto* p = pausePanel.get()) p->setActive(false);
}

void Pause::onMenuClicked() {
    logEvent(events::PauseMenu);
    if (auto* ads = AdsManager::get()) ads->showAd();
    // The pause left the scale at 0; it is put back so that the menu does not start with time
    // stopped.
    engine::Time::setTimeScale(1);
    engine::SceneManager::loadScene(scenes::MainMenu);
}

}  // namespace game
