/*
 * Registers the component in start, so get() finds it only afterwards; startAnim and
 * showRetryScreen skip whichever of their handles gives null.
 */
#include "game/fpkit/player_death_anim.hpp"

#include "game/shell/ads_manager.hpp"

namespace game {

void PlayerDeathAnim::start() { INSTANCE = engine::Handle<PlayerDeathAnim>(this); }

void PlayerDeathAnim::startAnim() {
    gameObject().setActive(true);
    if (auto* g = griskObject.get()) g->setActive(true);
    if (auto* a = animator.get()) a->setEnabled(true);
    if (auto* ads = AdsManager::get()) ads->showAd();
}

void PlayerDeathAnim::showRetryScreen() {
    if (auto* s = gameoverScreen.get()) s->setActive(true);
}

}  // namespace game
