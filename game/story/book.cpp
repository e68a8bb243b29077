/*
 * Reading takes two presses: the button opens the page and hides the joysticks, then a tap on the
 * page records the key, sets the next aim and destroys the book. Both callbacks are bound once in
 * setup and reach the book through a handle, so a press after its destruction does nothing.
 */
#include "game/story/book.hpp"

#include "engine/core/engine.hpp"
#include "game/fpkit/aims_text.hpp"
#include "game/fpkit/dialog_helper.hpp"
#include "game/fpkit/player.hpp"
#include "game/shell/analytics_events.hpp"

namespace game {

void Book::setup() {
    engine::Handle<Book> self(this);
    setBtn(btn.get(), [self] {
        if (auto* b = self.get()) b->onBtnClicked();
    });
    if (auto* page = bookImage.get())
        page->onClick.addListener([self] {
            if (auto* b = self.get()) b->onBookClicked();
        });
    if (auto* p = player.get()) setPlayer(&p->transform());
}

void Book::OnObjectVisibilityChanged(bool) {}

void Book::onBtnClicked() {
    if (auto* c = btnCanvas.get()) c->setActive(true);
    if (auto* page = bookImage.get()) page->gameObject().setActive(true);
    // The joysticks stay active under the page; only their scale hides them.
    if (auto* j = joysticks.get()) j->transform().setLocalScale({0, 0, 0});
}

void Book::onBookClicked() {
    // Puts back a scale of 1 on every axis, not whatever scale the joysticks had before the book
    // was opened.
    if (auto* j = joysticks.get()) j->transform().setLocalScale({1, 1, 1});
    if (auto* c = btnCanvas.get()) c->setActive(false);
    if (auto* b = btn.get()) b->setActive(false);
    if (auto* p = player.get()) {
        if (auto* record = p->getComponent<Player>()) record->hasSafeKey = true;
        if (auto* d = p->getComponent<DialogHelper>()) d->showMessage("Definetely! 3-1-7-4", 2);
    }
    if (auto* aims = AimsText::get()) aims->setAim_TakeGun();
    logEvent("Book_founded");
    // Last, after everything that still reads this object's handles.
    engine::destroy(gameObject());
}

}  // namespace game
