// The outside services the running game reaches: the set the program running
// it provided to the engine, or an empty set (every service missing) when it
// provided none. Callers check each service before use.
#pragma once

#include "platform/services.hpp"

namespace game {

const platform::Services& services();

}  // namespace game
