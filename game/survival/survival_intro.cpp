/*
 * Enables the canvas, activates the player and destroys its own object last; either handle may be
 * empty.
 */
#include "game/survival/survival_intro.hpp"

#include "engine/core/engine.hpp"

namespace game {

void SurvivalIntro::animationFinished() {
    if (auto* c = canvas.get()) c->setEnabled(true);
    if (auto* p = player.get()) p->setActive(true);
    engine::destroy(gameObject());
}

}  // namespace game
