#include "game/shell/ads_manager.hpp"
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

    // After the panel, so it is drawn over it and takes the touch: the same
    // button closes the panel it opened.
    iconButton(ui, "PauseButton", safe({1, 0}, {-70, 70}, {140, 140}), "pause",
               call(pause, &game::Pause::changePauseVisible));
    // Over the pause button too: while it is open the game stays paused under it.
    game::SettingsScreen& settings = addSettingsScreen(s, ui);
    settingsButton.onClick.addListener(call(settings, &game::SettingsScreen::open));
}

void buildPlaceholderMode(engine::Scene& s, const char* title) {
    s.createObject("AdsManager").addComponent<game::AdsManager>();
    GameObject& ui = canvas(s, "Canvas");
    image(ui, "Backdrop", {{0.5f, 0.5f}, {0, 0}, {1920, 1080}}, {0.02f, 0.02f, 0.03f, 1}).raycastTarget = false;
    label(ui, "Title", {{0.5f, 0.45f}, {0, 0}, {1400, 160}}, title, 110, engine::Text::Alignment::MiddleCenter,
          colors::kBlood);
    label(ui, "Note", {{0.5f, 0.58f}, {0, 0}, {1400, 80}}, "the house is still being built", 40,
          engine::Text::Alignment::MiddleCenter, colors::kDim);
    addPauseControls(s, ui);
}

}  // namespace scenes
