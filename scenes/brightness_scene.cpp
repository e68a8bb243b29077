/*
 * Builds the brightness calibration panel, with its symbol, its darker and brighter buttons, its
 * value label and its ways out, around one BrightnessCalibration component. The component is
 * created first so that the buttons can be bound to its methods, and it receives the panel, symbol
 * and label last, once they exist.
 */
#include "game/settings/brightness_calibration.hpp"
#include "scenes/scene_table.hpp"
#include "scenes/ui_kit.hpp"

namespace scenes {

game::BrightnessCalibration& addBrightnessCalibration(engine::Scene& s, GameObject& ui) {
    // Sits on an object of its own, not on the panel, so hiding the panel does not switch the
    // component off with it.
    auto& calibration = s.createObject("BrightnessCalibration").addComponent<game::BrightnessCalibration>();
    GameObject& panel = stretched(ui, "CalibrationPanel");
    // Black, not the panels' near-black: the symbol is judged against the display's darkest.
    panel.addComponent<engine::Image>().color = {0, 0, 0, 1};
    label(panel, "Title", {{0.5f, 0}, {0, 90}, {1200, 110}}, "BRIGHTNESS", 80, engine::Text::Alignment::MiddleCenter,
          colors::kBlood);
    label(panel, "Hint", {{0.5f, 0}, {0, 200}, {1500, 80}}, "Adjust until the eye is barely visible", 44,
          engine::Text::Alignment::MiddleCenter, colors::kDim);
    engine::Image& symbol = image(panel, "Symbol", {{0.5f, 0.5f}, {0, -10}, {360, 360}}, {0, 0, 0, 1});
    symbol.sprite = uiPicture("calibration_mark");
    // The symbol is only looked at; it must not catch touches.
    symbol.raycastTarget = false;
    button(panel, "DarkerButton", {{0.5f, 0.5f}, {-460, -10}, {150, 150}}, "<",
           call(calibration, &game::BrightnessCalibration::darker));
    button(panel, "BrighterButton", {{0.5f, 0.5f}, {460, -10}, {150, 150}}, ">",
           call(calibration, &game::BrightnessCalibration::brighter));
    engine::Text& value = label(panel, "Value", {{0.5f, 0.5f}, {0, 250}, {320, 70}}, "", 40,
                                engine::Text::Alignment::MiddleCenter, colors::kGold);
    button(panel, "CalibrationDoneButton", {{0.5f, 1}, {0, -90}, {360, 100}}, "DONE",
           call(calibration, &game::BrightnessCalibration::done));
    // Back runs the same done() as the DONE button, so both ways out end the calibration alike.
    closesOnBack(panel, call(calibration, &game::BrightnessCalibration::done));
    // The panel starts hidden; the returned component holds it and can show it later.
    panel.setActive(false);
    calibration.panel = panel;
    calibration.symbol = symbol;
    calibration.value = value;
    return calibration;
}

}  // namespace scenes
