/*
 * Turns one uniform draw into a boolean; exactly 0.5 gives false.
 */
#include "game/shell/random_helper.hpp"

#include "engine/core/random.hpp"

namespace game {

bool RandomHelper::nextBool() { return engine::Random::value() > 0.5f; }

}  // namespace game
