/*
 * Swaps the flashlight lying in the scene for the one the player carries, then points the story at
 * the electric panel through messages and a new aim. setup() wires the button to onBtnClicked(),
 * which does all the work in one go.
 */
#include "game/story/flashlight.hpp"

#include "engine/core/engine.hpp"
#include "game/fpkit/aims_text.hpp"
#include "game/fpkit/dialog_helper.hpp"
#include "game/shell/analytics_events.hpp"

namespace game {

void Flashlight::setup() {
    // The callback holds a handle and not a raw pointer, so a click that outlives this object does
    // nothing.
    engine::Handle<Flashlight> self(this);
    setBtn(btn.get(), [self] {
        if (auto* f = self.get()) f->onBtnClicked();
    });
    if (auto* p = player.get()) setPlayer(&p->transform());
}

void Flashlight::OnObjectVisibilityChanged(bool) {}

void Flashlight::onBtnClicked() {
    if (auto* b = btn.get()) b->setActive(false);
    if (auto* light = playerFlashlight.get()) light->setActive(true);
    if (auto* p = player.get())
        if (auto* d = p->getComponent<DialogHelper>()) {
            d->showMessage("This light is not enough", 2, 1);
            d->showMessage("I need to fix it!", 2);
            d->showMessage("Electric panel was on this floor", 3);
        }
    if (auto* aims = AimsText::get()) aims->setAim_FindElectricShield();
    logEvent("Flashlight_founded");
    engine::destroy(gameObject());
}

}  // namespace game
