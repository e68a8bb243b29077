/*
 * Applies the survival rules from the physics step: fixedUpdate() looks for a kill, then for a
 * win, then refreshes the camera effects. The kill, the distance and the effects all take the
 * Grisk from liveGrisk(), so one that is being destroyed counts as absent. The flag gameover stops
 * the effects, and winShown keeps the win from being announced again.
 */
#include "game/survival/survival_player.hpp"

#include <algorithm>
#include <limits>
#include <sstream>

#include "engine/core/debug.hpp"
#include "engine/core/engine.hpp"
#include "engine/render/render_settings.hpp"
#include "game/fpkit/player_death_anim.hpp"
#include "game/shell/analytics_events.hpp"
#include "game/shell/scenes.hpp"
#include "game/stalker/grisk.hpp"
#include "game/survival/survival_events.hpp"
#include "game/survival/survival_grisk_spawner.hpp"

namespace game {

namespace {

// The effects start this far from the Grisk and are full at its feet.
constexpr float kEffectsReach = 20;
constexpr float kEffectsSpan = 10;
constexpr float kMaxEffect = 2;

// The spawner's Grisk while it is still in the scene; null once its object
// is on its way out (a destroy lands at the end of the frame, and a frame may
// hold several physics steps).
Grisk* liveGrisk() {
    SurvivalGriskSpawner* spawner = SurvivalGriskSpawner::get();
    Grisk* g = spawner ? spawner->grisk.get() : nullptr;
    return g && !g->isDestroying() ? g : nullptr;
}

}  // namespace

void SurvivalPlayer::start() { logEvent(survival_events::Started); }

float SurvivalPlayer::getCollectedItemsMultiplier() const {
    // The spawner divides its delays by this value, so zero items must not give zero. With eight
    // items in total, a delay of 10 seconds becomes 80 at none collected, still 80 at one, 20 at
    // four and 10 at eight.
    const float m = collectedItems == 0 ? 0.125f : static_cast<float>(collectedItems) / static_cast<float>(allItemsCount);
    std::ostringstream line;
    line << "multiplier " << m;
    engine::Debug::log(line.str());
    return m;
}

float SurvivalPlayer::getDistanceToGrisk() const {
    const Grisk* g = liveGrisk();
    // Infinity is never below a kill distance, so an absent Grisk reads as out of reach.
    if (!g) return std::numeric_limits<float>::infinity();
    return glm::distance(g->transform().position(), transform().position());
}

void SurvivalPlayer::fixedUpdate() {
    Grisk* g = liveGrisk();
    if (canBeDead && g && g->griskEnabled && getDistanceToGrisk() < killDistance) {
        gameover = true;
        // From here liveGrisk() returns null, so later physics steps in the same frame cannot
        // repeat the death.
        engine::destroy(g->gameObject());
        if (PlayerDeathAnim* death = PlayerDeathAnim::get()) {
            death->gameObject().setActive(true);
            death->startAnim();
        } else {
            engine::Debug::log("survival: no death animation in the scene");
        }
        logEvent(survival_events::PlayerDead);
    }
    if (collectedItems == allItemsCount && !winShown) survivalWin();
    // After a death the grain, glitch and fog keep the values of the last step before it.
    if (!gameover) setCameraEffects();
}

void SurvivalPlayer::setCameraEffects() {
    float a = 0;
    // A distance of 20 or more gives 0, 10 gives 1 and 0 gives 2. Without a shown Grisk the 0 set
    // above remains, which clears the effects.
    if (const Grisk* g = liveGrisk(); g && g->griskEnabled) a = (kEffectsReach - getDistanceToGrisk()) / kEffectsSpan;
    a = std::clamp(a, 0.0f, kMaxEffect);
    if (auto* grain = cam.get()) grain->intensity = a;
    if (auto* g = glitch.get()) {
        // At the full effect of 2 the jitter is about 0.44, the shake about 0.07 and the fog's red
        // 0.4.
        g->scanLineJitter = a / 4.5f;
        g->horizontalShake = a / 27.5f;
    }
    engine::renderSettings(gameObject().scene()).fogColor = {0.2f * a, 0, 0, 1};
}

void SurvivalPlayer::survivalWin() {
    winShown = true;
    logEvent(survival_events::PlayerWin);
    if (auto* w = winScreen.get()) w->setActive(true);
}

void SurvivalPlayer::onMenuPressed() {
    logEvent(survival_events::GoToMenu);
    engine::SceneManager::loadScene(scenes::MainMenu);
}

void SurvivalPlayer::onRetryPressed() {
    logEvent(survival_events::RetryPressed);
    engine::SceneManager::loadScene(engine::SceneManager::getActiveSceneBuildIndex());
}

}  // namespace game
