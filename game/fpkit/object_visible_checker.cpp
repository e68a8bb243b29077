/*
 * Combines two flags, set by the trigger and visibility callbacks, into one reach state on the
 * physics step. A change of reach goes through visibilityChanged, which rewires the button and
 * then tells the subclass. Leaving the trigger doesn't wait for that step: it reports out of reach
 * at once.
 */
#include "game/fpkit/object_visible_checker.hpp"

#include "engine/physics/collider.hpp"
#include "engine/ui/button.hpp"
#include "game/fpkit/player_presence.hpp"

namespace game {

void ObjectVisibleChecker::start() { setup(); }

void ObjectVisibleChecker::setPlayer(engine::Transform* player) { PlayerTransform = player; }

void ObjectVisibleChecker::clearButtonListeners() {
    if (auto* b = button.get())
        if (auto* btn = b->getComponent<engine::Button>()) btn->onClick.removeAllListeners();
}

void ObjectVisibleChecker::setBtn(engine::GameObject* btn, std::function<void()> action) {
    // A later button is ignored, but the action passed with it still replaces the old one.
    if (!button && btn) button = engine::Handle<engine::GameObject>(btn);
    clearButtonListeners();
    onBtnClick = std::move(action);
    if (auto* b = button.get())
        if (auto* c = b->getComponent<engine::Button>(); c && onBtnClick) c->onClick.addListener(onBtnClick);
}

bool ObjectVisibleChecker::isPlayer(const engine::Collider& other) {
    return other.gameObject().getComponent<PlayerPresence>() != nullptr;
}

void ObjectVisibleChecker::onTriggerEnter(engine::Collider& other) {
    // Reach is decided on the next physics step.
    if (isPlayer(other)) userEntered = true;
}

void ObjectVisibleChecker::onTriggerExit(engine::Collider& other) {
    if (!isPlayer(other)) return;
    userEntered = false;
    visibilityChanged(false);
}

void ObjectVisibleChecker::onBecameVisible() { userSeeing = true; }

void ObjectVisibleChecker::onBecameInvisible() { userSeeing = false; }

void ObjectVisibleChecker::fixedUpdate() {
    if (userEntered && userSeeing) {
        // Reports only on a change, since each report clears and rewires the button.
        if (!objectVisible) visibilityChanged(true);
    } else if (objectVisible) {
        visibilityChanged(false);
    }
}

void ObjectVisibleChecker::visibilityChanged(bool visible) {
    objectVisible = visible;
    // Clearing first keeps a single click listener and drops one left by another object that
    // shares the button.
    clearButtonListeners();
    if (auto* b = button.get()) {
        b->setActive(visible);
        if (visible && onBtnClick)
            if (auto* c = b->getComponent<engine::Button>()) c->onClick.addListener(onBtnClick);
    }
    OnObjectVisibilityChanged(visible);
}

}  // namespace game
