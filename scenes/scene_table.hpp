// The builders of the five scenes, by build index.
#pragma once

#include "engine/core/scene.hpp"
#include "game/settings/brightness_calibration.hpp"
#include "game/settings/settings_screen.hpp"

namespace scenes {

void buildMainMenu(engine::Scene& s);
void buildShop(engine::Scene& s);
void buildShooter(engine::Scene& s);
void buildStory(engine::Scene& s);
void buildSurvival(engine::Scene& s);

// A small room for tests and the driver: walls, a floor, a prop with reach and
// an action button, a house trigger, and the first-person player.
inline constexpr int kTestLevel = 90;
void buildTestLevel(engine::Scene& s);

// The settings screen over everything else on the canvas, closed; its
// component's open() shows it.
game::SettingsScreen& addSettingsScreen(engine::Scene& s, engine::GameObject& canvas);

// The brightness calibration over everything else on the canvas, closed;
// the settings screen opens it (addSettingsScreen adds it).
game::BrightnessCalibration& addBrightnessCalibration(engine::Scene& s, engine::GameObject& canvas);

// The pause button and panel every playing scene has; the last thing a
// scene adds to its canvas, so the button stays above everything but the ads.
void addPauseControls(engine::Scene& s, engine::GameObject& canvas);

}  // namespace scenes
