// The builders of the five scenes, by build index.
#pragma once

#include "engine/core/scene.hpp"

namespace scenes {

void buildMainMenu(engine::Scene& s);
void buildShop(engine::Scene& s);
// Story, survival and shooter until their modes exist: a title, the pause
// panel and an ad manager.
void buildPlaceholderMode(engine::Scene& s, const char* title);

// The pause button and panel every playing scene has.
void addPauseControls(engine::Scene& s, engine::GameObject& canvas);

}  // namespace scenes
