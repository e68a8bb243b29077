/*
 * Offers a button while the player stands in the trigger and, on a press, checks which of the five
 * item slots are complete. updateCircles() recolours the circles of the complete slots and either
 * reports that something is missing or starts the destroy() routine, which hands over to
 * EndAnimation after a delay.
 */
#include "game/story/govno.hpp"

#include "engine/core/debug.hpp"
#include "engine/core/engine.hpp"
#include "engine/physics/collider.hpp"
#include "engine/ui/button.hpp"
#include "game/fpkit/dialog_helper.hpp"
#include "game/fpkit/player.hpp"
#include "game/story/end_animation.hpp"

namespace game {

namespace {
constexpr double kEndAnimationAfter = 5;
const engine::Vec4 kLaidDown{0.5f, 0.5f, 0.5f, 1};

engine::Button* buttonOf(const engine::Handle<engine::GameObject>& btn) {
    auto* o = btn.get();
    return o ? o->getComponent<engine::Button>() : nullptr;
}
}  // namespace

void Govno::onTriggerEnter(engine::Collider& other) {
    engine::Debug::log("player enter");
    // Other colliders can enter the trigger too; just an object carrying Player brings up the
    // button.
    if (!other.gameObject().getComponent<Player>()) return;
    if (auto* o = btn.get()) o->setActive(true);
    if (auto* b = buttonOf(btn)) {
        // Cleared first so that entering again leaves one listener and a press runs
        // updateCircles() once.
        b->onClick.removeAllListeners();
        engine::Handle<Govno> self(this);
        b->onClick.addListener([self] {
            if (auto* g = self.get()) g->updateCircles();
        });
    }
}

void Govno::onTriggerExit(engine::Collider& other) {
    engine::Debug::log("player exit");
    if (!other.gameObject().getComponent<Player>()) return;
    if (auto* o = btn.get()) o->setActive(false);
    if (auto* b = buttonOf(btn)) b->onClick.removeAllListeners();
}

void Govno::updateCircles() {
    engine::GameObject* p = player.get();
    Player* story = p ? p->getComponent<Player>() : nullptr;
    if (!story) {
        engine::Debug::log("Govno: no Player on " + (p ? p->path() : std::string("a missing player")));
        return;
    }
    const std::array<bool, 5> complete = story->getGovnoObjects();
    int n = 0;
    for (size_t j = 0; j < complete.size(); ++j) {
        if (!complete[j]) continue;
        // Slot and circle share an index. With slots 0, 1 and 3 complete, those three circles
        // change colour, n ends at 3 and the player gets the message.
        if (auto* c = circles[j].get()) c->color = kLaidDown;
        ++n;
    }
    if (n == 5) {
        if (auto* j = joysticks.get()) j->transform().setLocalScale({0, 0, 0});
        // Set at once, ahead of the delay: the last door's openDoors checks this flag before it
        // offers its button.
        story->griskDestroyed = true;
        if (auto* e = govnoEffect.get()) e->setActive(true);
        startRoutine(destroy());
    } else if (auto* d = p->getComponent<DialogHelper>()) {
        d->showMessage("There is still something missing", 2);
    }
}

engine::Routine Govno::destroy() {
    co_await engine::wait(kEndAnimationAfter);
    if (auto* p = player.get())
        if (auto* end = p->getComponent<EndAnimation>()) end->setEnabled(true);
    if (auto* r = receiptButton.get()) engine::destroy(*r);
    if (auto* e = govnoEffect.get()) engine::destroy(*e);
    if (auto* o = btn.get()) o->setActive(false);
    // Comes last because the routine runs on this object and still reads its handles above.
    engine::destroy(gameObject());
}

}  // namespace game
