/*
 * Decides what a press on the safe does from whether the player's record has the key. Without it
 * the press reveals the book and sets the aim to find it; with it the safe opens, the joysticks go
 * and the screamer starts. The opened flag makes the second path run once.
 */
#include "game/story/safe.hpp"

#include "engine/core/debug.hpp"
#include "game/fpkit/aims_text.hpp"
#include "game/fpkit/dialog_helper.hpp"
#include "game/fpkit/player.hpp"
#include "game/shell/analytics_events.hpp"

namespace game {

void Safe::setup() {
    engine::Handle<Safe> self(this);
    setBtn(btn.get(), [self] {
        if (auto* s = self.get()) s->onBtnClickedOpenSafe();
    });
    if (auto* p = player.get()) setPlayer(&p->transform());
}

void Safe::OnObjectVisibilityChanged(bool) {}

void Safe::onBtnClickedOpenSafe() {
    // The safe stays until its screamer ends, so its button can come back
    // while the screamer plays; the safe opens once.
    if (opened) {
        engine::Debug::log("Safe: already open");
        return;
    }
    engine::GameObject* p = player.get();
    Player* record = p ? p->getComponent<Player>() : nullptr;
    DialogHelper* dialog = p ? p->getComponent<DialogHelper>() : nullptr;
    AimsText* aims = AimsText::get();
    // A player object without a Player component is treated as having no key.
    if (!record || !record->hasSafeKey) {
        // The book becomes available here, so the player has to try the safe before finding it.
        if (auto* b = book.get()) b->setActive(true);
        if (auto* b = btn.get()) b->setActive(false);
        if (dialog) {
            dialog->showMessage("I don't remember the password", 2);
            dialog->showMessage("I wrote it in a book", 2);
            dialog->showMessage("Need to find her", 2);
        }
        if (aims) aims->setAim_FindBook();
        logEvent("Safe_cant_open");
        return;
    }
    // Set before the screamer is activated, so any further press stops at the check above.
    opened = true;
    if (auto* b = btn.get()) b->setActive(false);
    if (auto* j = joysticks.get()) j->transform().setLocalScale({0, 0, 0});
    if (auto* s = safeScreamer.get()) s->setActive(true);
    if (dialog) dialog->showMessage("Success!", 2);
    if (aims) aims->setAim_emptyAim();
    logEvent("Safe_opened");
}

}  // namespace game
