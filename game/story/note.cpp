/*
 * Shows a note on its canvas and removes it once the player taps the picture. The joysticks are
 * scaled to zero between onBtnClicked() and onNoteClicked(), so the second has to follow the first
 * to bring them back.
 */
#include "game/story/note.hpp"

#include "engine/core/engine.hpp"

namespace game {

void Note::setup() {
    engine::Handle<Note> self(this);
    setBtn(btn.get(), [self] {
        if (auto* n = self.get()) n->onBtnClicked();
    });
    // Added without clearing earlier listeners, so setup() should run once per note.
    if (auto* picture = bookImage.get())
        picture->onClick.addListener([self] {
            if (auto* n = self.get()) n->onNoteClicked();
        });
    if (auto* p = player.get()) setPlayer(&p->transform());
}

void Note::OnObjectVisibilityChanged(bool) {}

void Note::onBtnClicked() {
    if (auto* c = btnCanvas.get()) c->setActive(true);
    if (auto* picture = bookImage.get()) picture->gameObject().setActive(true);
    if (auto* j = joysticks.get()) j->transform().setLocalScale({0, 0, 0});
}

void Note::onNoteClicked() {
    if (auto* j = joysticks.get()) j->transform().setLocalScale({1, 1, 1});
    if (auto* c = btnCanvas.get()) c->setActive(false);
    if (auto* b = btn.get()) b->setActive(false);
    engine::destroy(gameObject());
}

}  // namespace game
