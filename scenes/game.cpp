#include "app/driver_bot.hpp"
#include "app/game_entry.hpp"
#include "game/shooter/shooter_bot.hpp"
#include "engine/core/engine.hpp"
#include "game/shell/scenes.hpp"
#include "scenes/game_content.hpp"
#include "scenes/scene_table.hpp"

namespace app {

void registerGame(engine::Engine& e) {
    scenes::GameContent::get();
    e.registerScene(game::scenes::MainMenu, scenes::buildMainMenu);
    e.registerScene(game::scenes::Story, [](engine::Scene& s) { scenes::buildPlaceholderMode(s, "STORY"); });
    e.registerScene(game::scenes::Survival, [](engine::Scene& s) { scenes::buildPlaceholderMode(s, "SURVIVAL"); });
    e.registerScene(game::scenes::Shooter, scenes::buildShooter);
    e.registerScene(game::scenes::Shop, scenes::buildShop);
    e.registerScene(scenes::kTestLevel, scenes::buildTestLevel);
    app::registerBot("shooter", [] { return std::make_unique<game::ShooterBot>(); });
}

}  // namespace app
