/*
 * Lets the player pick up one item: the button press reports the item's id to Player, shows a line
 * and removes the item from the scene.
 */
#include "game/story/govno_item.hpp"

#include "engine/core/debug.hpp"
#include "engine/core/engine.hpp"
#include "game/fpkit/dialog_helper.hpp"
#include "game/fpkit/player.hpp"

namespace game {

void GovnoItem::setup() {
    engine::Handle<GovnoItem> self(this);
    setBtn(btn.get(), [self] {
        if (auto* i = self.get()) i->onBtnClicked();
    });
    if (auto* p = player.get()) setPlayer(&p->transform());
}

void GovnoItem::OnObjectVisibilityChanged(bool) {}

void GovnoItem::onBtnClicked() {
    engine::Debug::log("clicked id" + gameObject().name);
    if (auto* b = btn.get()) b->setActive(false);
    if (engine::GameObject* p = player.get()) {
        // The id is what tells items apart, so each placed item needs its own number.
        if (auto* story = p->getComponent<Player>()) story->addGovnoObject(id);
        if (auto* d = p->getComponent<DialogHelper>()) d->showMessage("Just what I need", 2);
    }
    // Removing the item keeps it from being counted a second time.
    engine::destroy(gameObject());
}

}  // namespace game
