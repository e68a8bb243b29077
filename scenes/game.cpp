/*
 * Describes this game to the engine in one GameDefinition: scene registration, bots, control
 * names, key bindings, a scripted pilot and a flag lookup. Most entries are functions, so scenes,
 * bots and pilots are made when those are called, not while the definition is filled in.
 * ScriptPilot adapts the game's own Pilot to the interface the engine's driver expects, and
 * storyFlag reads the current Player on each call.
 */
#include "scenes/game.hpp"

#include <array>
#include <utility>

#include "engine/core/engine.hpp"
#include "game/fpkit/pilot.hpp"
#include "game/fpkit/player.hpp"
#include "game/shell/scenes.hpp"
#include "game/shell/settings_prefs.hpp"
#include "game/shooter/shooter_bot.hpp"
#include "game/story/story_bot.hpp"
#include "game/survival/survival_bot.hpp"
#include "scenes/game_content.hpp"
#include "scenes/scene_table.hpp"

namespace scenes {

static void registerScenes(engine::Engine& e) {
    // Called for its effect alone; the result is dropped.
    GameContent::get();
    GameContent::useBakedSounds(e);
    // The stored volumes reach the mixer before the first sound plays.
    game::SettingsPrefs::applyAudio();
    // Applied before any scene is registered, so the builders below run with the stored settings
    // already in place.
    game::SettingsPrefs::applyTextSize();
    game::SettingsPrefs::applyDisplay();
    // Only the builder function is handed over under the scene's name; nothing is built here.
    e.registerScene(game::scenes::MainMenu, buildMainMenu);
    e.registerScene(game::scenes::Story, buildStory);
    e.registerScene(game::scenes::Survival, buildSurvival);
    e.registerScene(game::scenes::Shooter, buildShooter);
    e.registerScene(game::scenes::Shop, buildShop);
    e.registerScene(kTestLevel, buildTestLevel);
}

namespace {

// The first-person pilot as the driver sees it.
class ScriptPilot final : public engine::DriverPilot {
public:
    explicit ScriptPilot(std::string lookArea) : pilot_(std::move(lookArea)) {}
    void walkTo(const std::string& name, double seconds) override { pilot_.walkTo(name, seconds); }
    void face(const std::string& name) override { pilot_.face(name); }
    Result step(engine::Engine& engine, engine::EventSystem& events) override {
        const game::PilotResult r = pilot_.step(engine, events);
        // Whatever is neither running nor done counts as failed; the reason is passed on in all
        // three states.
        const State state = r.isRunning() ? State::Running : r.isDone() ? State::Done : State::Failed;
        return {state, r.reason};
    }
    void release(engine::Engine& engine, engine::EventSystem& events) override { pilot_.release(engine, events); }

private:
    game::Pilot pilot_;
};

// The story player's flags by their names.
bool storyFlag(const std::string& name, bool& value, std::string& error) {
    // May be null when no story player exists. The table below is still filled, with every flag
    // false, so that a name can be checked either way.
    const game::Player* p = game::Player::get();
    const std::array<std::pair<const char*, bool>, 5> flags{{
        {"griskDestroyed", p && p->griskDestroyed},
        {"safeScreamerPassed", p && p->safeScreamerPassed},
        {"hasCrowbar", p && p->hasCrowbar},
        {"hasSafeKey", p && p->hasSafeKey},
        {"hasReceipt", p && p->hasReceipt},
    }};
    // Gathers the names passed over so far. It is complete only when no name matched, which is the
    // one case that uses it.
    std::string known;
    for (const auto& [flagName, flagValue] : flags) {
        if (name == flagName) {
            // A known flag without a player is an error, not false. The comma expression sets the
            // message, then returns false, and value is left untouched.
            if (!p) return error = "no story player in the scene", false;
            value = flagValue;
            return true;
        }
        known += (known.empty() ? "" : ", ") + std::string(flagName);
    }
    error = "no flag '" + name + "' (one of " + known + ")";
    return false;
}

}  // namespace

engine::GameDefinition gameDefinition() {
    engine::GameDefinition g;
    g.registerScenes = registerScenes;
    // Each call makes a fresh bot, so no state carries over from one run to the next.
    g.bots["shooter"] = [] { return std::make_unique<game::ShooterBot>(); };
    g.bots["story"] = [] { return std::make_unique<game::StoryBot>(); };
    g.bots["survival"] = [] { return std::make_unique<game::SurvivalBot>(); };
    // The same class as "survival", told apart only by the Kind it is given.
    g.bots["survival-still"] = [] { return std::make_unique<game::SurvivalBot>(game::SurvivalBot::Kind::StandStill); };
    // These are names of UI objects, so renaming a button in a scene means changing it here too. A
    // key may be listed more than once: E and F each name two buttons.
    g.controls = {.fire = "FireButton",
                  .look = "LookArea",
                  .pause = "PauseButton",
                  .pausePanel = "PausePanel",
                  .reload = "ReloadButton",
                  .action = "ActionButton",
                  .keys = {
                      {engine::Key::E, "ActionButton", "use what the action button offers"},
                      {engine::Key::E, "TvButton", "switch the TV off"},
                      {engine::Key::F, "doorButton", "open the door"},
                      {engine::Key::F, "PickupButton", "pick up"},
                      {engine::Key::Tab, "ReceiptButton", "the receipt"},
                      {engine::Key::R, "ReloadButton", "reload"},
                      {engine::Key::P, "PauseButton", "pause"},
                  }};
    // Copies the look area's name, because g is a local that is gone or moved by the time this
    // runs. g.controls must be filled before this line, or the pilot would get an empty name.
    g.pilot = [look = g.controls.look] { return std::make_unique<ScriptPilot>(look); };
    g.flag = storyFlag;
    return g;
}

}  // namespace scenes
