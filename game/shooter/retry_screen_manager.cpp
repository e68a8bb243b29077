/*
 * Show writes both coin labels, then runs one sequence that fades in the screen, shows the earned
 * coins and replaces them with the balance. It needs the group that start finds; the button
 * handlers just load a scene.
 */
#include "game/shooter/retry_screen_manager.hpp"

#include <string>

#include "engine/audio/audio_source.hpp"
#include "engine/core/engine.hpp"
#include "engine/tween/sequence.hpp"
#include "engine/ui/ui_tweens.hpp"
#include "game/shell/coins_manager.hpp"
#include "game/shell/scenes.hpp"
#include "game/shooter/shooter_player.hpp"

namespace game {

void RetryScreenManager::start() {
    screenGroup = engine::Handle<engine::CanvasGroup>(gameObject().getComponent<engine::CanvasGroup>());
}

void RetryScreenManager::Show() {
    if (auto* t = newCoinsText.get())
        t->setText(std::to_string(ShooterPlayer::get() ? ShooterPlayer::get()->GetGainedCoins() : 0));
    if (auto* t = allCoinsText.get()) t->setText(std::to_string(CoinsManager::GetCoins()));
    engine::CanvasGroup* screen = screenGroup.get();
    engine::CanvasGroup* earned = newCoinsLayout.get();
    engine::CanvasGroup* balance = allCoinsLayout.get();
    // The labels are already set here, but with a group missing there is no sound and no fade.
    if (!screen || !earned || !balance) return;
    // The screen's sting, where the scene gave it one.
    if (auto* sting = gameObject().getComponent<engine::AudioSource>()) sting->play();
    // The callback runs from the sequence, so it holds a handle and checks it again instead of
    // keeping the raw pointer.
    engine::Handle<engine::CanvasGroup> s(*screen);
    // Steps run in turn: 1 + 0.6 + 1 + 0.6 + 0.6 = 3.8 s, with input accepted from the first
    // fade's start.
    engine::Sequence::create()
        .append(engine::tweenFade(*screen, 1, 1).onStart([s] {
            if (auto* g = s.get()) {
                g->interactable = true;
                g->blocksRaycasts = true;
            }
        }))
        .append(engine::tweenFade(*earned, 1, 0.6f))
        .appendInterval(1)
        .append(engine::tweenFade(*earned, 0, 0.6f))
        .append(engine::tweenFade(*balance, 1, 0.6f));
}

void RetryScreenManager::OnRetryBtnClicked() {
    engine::SceneManager::loadScene(engine::SceneManager::getActiveSceneBuildIndex());
}

void RetryScreenManager::OnMenuBtnClicked() { engine::SceneManager::loadScene(scenes::MainMenu); }

void RetryScreenManager::OnShopBtnClicked() { engine::SceneManager::loadScene(scenes::Shop); }

}  // namespace game
