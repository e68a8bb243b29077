// What a program that runs the game calls to put the game's scenes into an
// engine. The game defines it; the engine's programs only declare it.
#pragma once

namespace engine {
class Engine;
}

namespace app {

// Registers the scenes by build index and loads the game's content.
void registerGame(engine::Engine& engine);

}  // namespace app
