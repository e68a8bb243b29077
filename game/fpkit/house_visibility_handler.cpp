/*
 * Switches the linked house group on or off as a collider tagged Player enters or leaves; other
 * colliders and an empty handle change nothing.
 */
#include "game/fpkit/house_visibility_handler.hpp"

#include "engine/physics/collider.hpp"

namespace game {

void HouseVisibilityHandler::onTriggerEnter(engine::Collider& other) {
    if (!other.gameObject().compareTag("Player")) return;
    if (auto* h = houseEntities.get()) h->setActive(true);
}

void HouseVisibilityHandler::onTriggerExit(engine::Collider& other) {
    if (!other.gameObject().compareTag("Player")) return;
    if (auto* h = houseEntities.get()) h->setActive(false);
}

}  // namespace game
