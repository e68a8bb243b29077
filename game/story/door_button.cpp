/*
 * Doors share one button, so each keeps its own listener id and adds or removes only its own
 * press. An id of 0 means not bound, and offer and withdraw both rely on that.
 */
#include "game/story/door_button.hpp"

#include "engine/core/scene.hpp"
#include "engine/physics/collider.hpp"
#include "engine/ui/button.hpp"

namespace game::door_button {

engine::GameObject* find(engine::Scene& scene) {
    engine::GameObject* found = nullptr;
    // The loop does not stop at a match, so the last one wins; with no match the result is null.
    for (engine::Button* b : scene.findObjectsOfType<engine::Button>(true))
        if (b->gameObject().name == "doorButton") found = &b->gameObject();
    return found;
}

void offer(engine::GameObject* button, engine::ListenerId& listener, std::function<void()> press) {
    if (!button) return;
    button->setActive(true);
    auto* b = button->getComponent<engine::Button>();
    if (b && listener == 0) listener = b->onClick.addListener(std::move(press));
}

void withdraw(engine::GameObject* button, engine::ListenerId& listener, bool hide) {
    if (!button) return;
    if (hide) button->setActive(false);
    auto* b = button->getComponent<engine::Button>();
    if (b && listener != 0) b->onClick.removeListener(listener);
    // Cleared so that the next offer can bind again.
    listener = 0;
}

bool isPlayer(const engine::Collider& other) { return other.gameObject().compareTag("Player"); }

}  // namespace game::door_button
