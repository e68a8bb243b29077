#include "game/shell/pause.hpp"
#include "scenes/scene_table.hpp"
#include "scenes/ui_kit.hpp"

namespace scenes {

void addPauseControls(engine::Scene& s, GameObject& ui) {
    auto& pause = s.createObject("Pause").addComponent<game::Pause>();

    GameObject& panel = stretched(ui, "PausePanel");
    panel.addComponent<engine::Image>().color = colors::kPanel;
    label(panel, "Title", {{0.5f, 0.3f}, {0, 0}, {900, 140}}, "PAUSED", 96, engine::Text::Alignment::MiddleCenter,
          colors::kBlood);
    button(panel, "ContinueButton", {{0.5f, 0.5f}, {0, 0}, {560, 130}}, "CONTINUE",
           call(pause, &game::Pause::changePauseVisible));
    button(panel, "MenuButton", {{0.5f, 0.5f}, {0, 170}, {560, 130}}, "MENU", call(pause, &game::Pause::onMenuClicked));
    engine::Button& settingsButton =
        button(panel, "SettingsButton", {{0.5f, 0.5f}, {0, 340}, {560, 130}}, "SETTINGS", nullptr);
    pause.pausePanel = panel;
    closesOnBack(panel, call(pause, &game::Pause::changePauseVisible));

    // After the panel, so it is drawn over it and takes the touch: the same
    // button closes the panel it opened.
    pressedByBack(iconButton(ui, "PauseButton", safe({1, 0}, {-70, 70}, {140, 140}), "pause",
                             call(pause, &game::Pause::changePauseVisible)),
                  true);
    // Over the pause button too: while it is open the game stays paused under it.
    game::SettingsScreen& settings = addSettingsScreen(s, ui);
    settingsButton.onClick.addListener(call(settings, &game::SettingsScreen::open));
}

}  // namespace scenes
