/*
 * Passes each visibility report up to the Grisk on the part's parent, looked up anew on every
 * call.
 */
#include "game/stalker/grisk_part.hpp"

#include "engine/core/game_object.hpp"
#include "game/stalker/grisk.hpp"

namespace game {

namespace {
// Only the direct parent is searched; a part without a Grisk there drops its reports.
Grisk* owner(engine::Component& part) {
    engine::Transform* parent = part.transform().parent();
    return parent ? parent->gameObject().getComponent<Grisk>() : nullptr;
}
}  // namespace

void GriskPart::onBecameVisible() {
    if (Grisk* g = owner(*this)) g->onBecameVisible();
}

void GriskPart::onBecameInvisible() {
    if (Grisk* g = owner(*this)) g->onBecameInvisible();
}

void GriskPart::onDisable() { onBecameInvisible(); }

}  // namespace game
