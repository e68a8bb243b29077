// Grisk as the programs that run it see it: its scenes by build index, its
// bots and its on-screen controls.
#pragma once

#include "engine/host/game_definition.hpp"

namespace scenes {

engine::GameDefinition gameDefinition();

}  // namespace scenes
