// The pause panel of a playing scene: opening it freezes game time, closing
// it resumes; its menu button returns to the main menu.
#pragma once

#include "engine/core/component.hpp"
#include "engine/core/game_object.hpp"

namespace game {

class Pause : public engine::Component {
public:
    engine::Handle<engine::GameObject> pausePanel;  // set in the scene

    void start() override;

    void changePauseVisible();
    void onMenuClicked();

    // Whether the panel is open: ads leave the game paused behind it.
    bool isPanelOpen() const;

private:
    void PauseGame();
    void ContinueGame();
};

}  // namespace game
