#include "scenes/game.hpp"

#include "engine/core/engine.hpp"
#include "game/shell/scenes.hpp"
#include "game/shell/settings_prefs.hpp"
#include "game/shooter/shooter_bot.hpp"
#include "scenes/game_content.hpp"
#include "scenes/scene_table.hpp"

namespace scenes {

static void registerScenes(engine::Engine& e) {
    GameContent::get();
    // The stored volumes reach the mixer before the first sound plays.
    game::SettingsPrefs::applyAudio();
    game::SettingsPrefs::applyTextSize();
    game::SettingsPrefs::applyDisplay();
    e.registerScene(game::scenes::MainMenu, buildMainMenu);
    e.registerScene(game::scenes::Story, buildStory);
    e.registerScene(game::scenes::Survival, [](engine::Scene& s) { buildPlaceholderMode(s, "SURVIVAL"); });
    e.registerScene(game::scenes::Shooter, buildShooter);
    e.registerScene(game::scenes::Shop, buildShop);
    e.registerScene(kTestLevel, buildTestLevel);
}

engine::GameDefinition gameDefinition() {
    engine::GameDefinition g;
    g.registerScenes = registerScenes;
    g.bots["shooter"] = [] { return std::make_unique<game::ShooterBot>(); };
    g.controls = {.fire = "FireButton",
                  .look = "LookArea",
                  .pause = "PauseButton",
                  .pausePanel = "PausePanel",
                  .reload = "ReloadButton",
                  .action = "ActionButton"};
    return g;
}

}  // namespace scenes
