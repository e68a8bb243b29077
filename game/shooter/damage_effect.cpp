#include "game/shooter/damage_effect.hpp"

#include "engine/core/game_object.hpp"
#include "engine/ui/ui_tweens.hpp"
#include "game/shooter/shooter_player.hpp"

namespace game {

void DamageEffect::start() {
    canvasGroup = engine::Handle<engine::CanvasGroup>(gameObject().getComponent<engine::CanvasGroup>());
    // Lives for the whole scene: every hit appends to it, also after earlier hits played out.
    sequence = engine::Sequence::create().setAutoKill(false);
}

void DamageEffect::ShowDamageEffect(int32_t damage) {
    if (auto* p = ShooterPlayer::get(); p && p->isDead()) return;
    engine::CanvasGroup* g = canvasGroup.get();
    if (!g) return;
    sequence.append(engine::tweenFade(*g, static_cast<float>(damage) / 1000.0f * effectForce, startFadeDuration))
        .append(engine::tweenFade(*g, 0, endFadeDuration));
}

}  // namespace game
