/*
 * Asks the current engine on each call, falling back to one static empty set that outlives the
 * call.
 */
#include "game/shell/services.hpp"

#include "engine/core/engine.hpp"

namespace game {

const platform::Services& services() {
    static const platform::Services none;
    if (!engine::Engine::hasCurrent()) return none;
    const auto* s = engine::Engine::current().service<platform::Services>();
    return s ? *s : none;
}

}  // namespace game
