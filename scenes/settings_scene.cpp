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
    // The cast matters: toupper is undefined for a negative char.
    for (char& c : out) c = c == '_' ? ' ' : static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

}  // namespace

game::SettingsScreen& addSettingsScreen(engine::Scene& s, GameObject& /*ui*/) {
    auto& screen = s.createObject("Settings").addComponent<game::SettingsScreen>();
    // A canvas of its own over the scene's others, so nothing of what opened it shows through or takes a press.
    GameObject& settingsCanvas = canvas(s, "SettingsCanvas", game::SettingsScreen::kSortOrder);
    GameObject& panel = stretched(settingsCanvas, "SettingsPanel");
    panel.addComponent<engine::Image>().color = {0.02f, 0.02f, 0.03f, 1.0f};
    label(panel, "Title", {{0.5f, 0}, {0, 80}, {900, 110}}, "SETTINGS", 80, engine::Text::Alignment::MiddleCenter,
          colors::kBlood)
        .fitToRect = true;

    // The rows fill what the title and the back button leave; the screen lays them out in one or two columns.
    GameObject& area = panel;

    engine::Handle<game::SettingsScreen> h(screen);
    const auto& settings = game::SettingsPrefs::all();
    for (size_t i = 0; i < settings.size(); ++i) {
        const game::SettingsPrefs::Setting& setting = settings[i];
        GameObject& row = element(area, setting.name, {{0, 0}, {0, 0}, {1300, 62}});
        auto& highlight = row.addComponent<engine::Image>();
        highlight.raycastTarget = false;
        // The name takes the row's width less the controls at its right end.
        engine::Text& name = label(row, "Name", {{0.5f, 0.5f}, {0, 0}, {100, 70}}, caption(setting.name), 38,
                                   engine::Text::Alignment::MiddleLeft);
        name.fitToRect = true;
        auto& nameRect = *name.gameObject().getComponent<engine::RectTransform>();
        nameRect.anchorMin = {0, 0};
        nameRect.anchorMax = {1, 1};
        nameRect.sizeDelta = {-660, -4};
        nameRect.anchoredPosition = {-310, 0};
        button(row, "Less", {{1, 0.5f}, {-560, 0}, {110, 56}}, "<", [h, i] {
            if (auto* c = h.get()) c->stepLess(i);
        });
        engine::Text& value = label(row, "Value", {{1, 0.5f}, {-330, 0}, {320, 56}}, "", 38,
                                    engine::Text::Alignment::MiddleCenter, colors::kGold);
        value.fitToRect = true;
        button(row, "More", {{1, 0.5f}, {-100, 0}, {110, 56}}, ">", [h, i] {
            if (auto* c = h.get()) c->stepMore(i);
        });
        screen.rows.push_back({&setting, engine::Handle<engine::Text>(value), engine::Handle<engine::Image>(highlight)});
    }
    button(panel, "SettingsBackButton", {{0.5f, 1}, {0, -70}, {360, 100}}, "BACK",
           call(screen, &game::SettingsScreen::back));
    screen.panel = panel;
    closesOnBack(panel, call(screen, &game::SettingsScreen::back));
    // The brightness row's own screen, over this one.
    game::BrightnessCalibration& calibration = addBrightnessCalibration(s, settingsCanvas);
    calibration.settings = screen;
    button(panel, "CalibrateButton", {{0.5f, 1}, {420, -70}, {360, 100}}, "CALIBRATE",
           call(calibration, &game::BrightnessCalibration::open));
    return screen;
}

}  // namespace scenes
