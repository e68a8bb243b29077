#include <algorithm>
#include <cctype>

#include "game/settings/settings_screen.hpp"
#include "scenes/scene_table.hpp"
#include "scenes/ui_kit.hpp"

namespace scenes {

namespace {

// "look_sensitivity" as a player reads it: "LOOK SENSITIVITY".
std::string caption(const char* name) {
    std::string out = name;
    for (char& c : out) c = c == '_' ? ' ' : static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

}  // namespace

game::SettingsScreen& addSettingsScreen(engine::Scene& s, GameObject& ui) {
    auto& screen = s.createObject("Settings").addComponent<game::SettingsScreen>();
    GameObject& panel = stretched(ui, "SettingsPanel");
    panel.addComponent<engine::Image>().color = {0.02f, 0.02f, 0.03f, 0.97f};
    label(panel, "Title", {{0.5f, 0}, {0, 80}, {900, 110}}, "SETTINGS", 80, engine::Text::Alignment::MiddleCenter,
          colors::kBlood);

    const auto& settings = game::SettingsPrefs::all();
    // The rows share the height between the title and the back button, 66 apart at most.
    constexpr float kTop = 140, kRowsHeight = 800, kMaxRow = 66;
    const float rowStep = std::min(kMaxRow, kRowsHeight / static_cast<float>(std::max<size_t>(1, settings.size())));
    const float rowHeight = rowStep - 4, buttonHeight = std::min(70.0f, rowStep - 2);
    for (size_t i = 0; i < settings.size(); ++i) {
        const game::SettingsPrefs::Setting& setting = settings[i];
        GameObject& row =
            element(panel, setting.name, {{0.5f, 0}, {0, kTop + rowStep * static_cast<float>(i)}, {1300, rowHeight}});
        auto& highlight = row.addComponent<engine::Image>();
        highlight.raycastTarget = false;
        label(row, "Name", {{0, 0.5f}, {300, 0}, {600, 70}}, caption(setting.name), 38,
              engine::Text::Alignment::MiddleLeft);
        engine::Handle<game::SettingsScreen> h(screen);
        button(row, "Less", {{1, 0.5f}, {-560, 0}, {110, buttonHeight}}, "<", [h, i] {
            if (auto* c = h.get()) c->stepLess(i);
        });
        engine::Text& value = label(row, "Value", {{1, 0.5f}, {-330, 0}, {320, 70}}, "", 38,
                                    engine::Text::Alignment::MiddleCenter, colors::kGold);
        button(row, "More", {{1, 0.5f}, {-100, 0}, {110, buttonHeight}}, ">", [h, i] {
            if (auto* c = h.get()) c->stepMore(i);
        });
        screen.rows.push_back({&setting, engine::Handle<engine::Text>(value), engine::Handle<engine::Image>(highlight)});
    }
    button(panel, "SettingsBackButton", {{0.5f, 1}, {0, -70}, {360, 100}}, "BACK",
           call(screen, &game::SettingsScreen::back));
    screen.panel = panel;
    // The brightness row's own screen, over this one.
    game::BrightnessCalibration& calibration = addBrightnessCalibration(s, ui);
    calibration.settings = screen;
    button(panel, "CalibrateButton", {{0.5f, 1}, {420, -70}, {360, 100}}, "CALIBRATE",
           call(calibration, &game::BrightnessCalibration::open));
    return screen;
}

}  // namespace scenes
