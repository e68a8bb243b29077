/*
 * Binds one button to the pickup, which records the crowbar on the player, moves the aim on to the
 * light and removes the object. The callback goes through a handle, so it is harmless once the
 * crowbar is gone.
 */
#include "game/story/crowbar.hpp"

#include "engine/core/engine.hpp"
#include "game/fpkit/aims_text.hpp"
#include "game/fpkit/dialog_helper.hpp"
#include "game/fpkit/player.hpp"
#include "game/shell/analytics_events.hpp"

namespace game {

void Crowbar::setup() {
    engine::Handle<Crowbar> self(this);
    setBtn(btn.get(), [self] {
        if (auto* c = self.get()) c->onBtnClicked();
    });
    if (auto* p = player.get()) setPlayer(&p->transform());
}

void Crowbar::OnObjectVisibilityChanged(bool) {}

void Crowbar::onBtnClicked() {
    if (auto* b = btn.get()) b->setActive(false);
    if (auto* p = player.get()) {
        // Electric reads this flag when its door is pressed; without it the door stays stuck.
        if (auto* record = p->getComponent<Player>()) record->hasCrowbar = true;
        if (auto* d = p->getComponent<DialogHelper>()) d->showMessage("It will be useful", 2, 1);
    }
    if (auto* aims = AimsText::get()) aims->setAim_FixLight();
    logEvent("Crowbar_founded");
    engine::destroy(gameObject());
}

}  // namespace game
