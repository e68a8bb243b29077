/*
 * Offers a button for the paper, and pressing it records the receipt on the player, which
 * AnotherWorldDoor later checks. The press also swaps this button for the one that opens the
 * receipt, then removes the paper.
 */
#include "game/story/another_world_paper.hpp"

#include "engine/core/engine.hpp"
#include "game/fpkit/dialog_helper.hpp"
#include "game/fpkit/player.hpp"

namespace game {

void AnotherWorldPaper::setup() {
    // The callback holds a handle, not a raw pointer, so a press after the paper is destroyed does
    // nothing.
    engine::Handle<AnotherWorldPaper> self(this);
    setBtn(btn.get(), [self] {
        if (auto* p = self.get()) p->onBtnClicked();
    });
    if (auto* p = player.get()) setPlayer(&p->transform());
}

void AnotherWorldPaper::OnObjectVisibilityChanged(bool) {}

void AnotherWorldPaper::onBtnClicked() {
    if (auto* b = btn.get()) b->setActive(false);
    if (auto* b = paperBtn.get()) b->setActive(true);
    if (engine::GameObject* p = player.get()) {
        if (auto* d = p->getComponent<DialogHelper>()) {
            d->showMessage("Looks like some kind of recipe", 2, 1);
            d->showMessage("Why..?", 2, 1);
        }
        if (auto* story = p->getComponent<Player>()) story->hasReceipt = true;
    }
    engine::destroy(gameObject());
}

}  // namespace game
