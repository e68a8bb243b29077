/*
 * Ties a shared canvas button to one prop: a press hides the button, has the player's DialogHelper
 * show a remark, then destroys the prop.
 */
#include "scenes/test_level_prop.hpp"

#include "engine/core/engine.hpp"
#include "game/fpkit/dialog_helper.hpp"

namespace scenes {

void TestLevelProp::setup() {
    // The button outlives the prop, so its handler keeps a handle and does nothing once the prop
    // is gone.
    engine::Handle<TestLevelProp> self(this);
    setBtn(btn.get(), [self] {
        if (auto* p = self.get()) p->onBtnClicked();
    });
    setPlayer(player ? &player->transform() : nullptr);
}

void TestLevelProp::OnObjectVisibilityChanged(bool) { ++reachChanges; }

void TestLevelProp::onBtnClicked() {
    if (auto* b = btn.get()) b->setActive(false);
    if (auto* p = player.get())
        if (auto* d = p->getComponent<game::DialogHelper>()) d->showMessage("It will be useful", 2);
    engine::destroy(gameObject());
}

}  // namespace scenes
