// The brightness calibration screen: a symbol on black, drawn at the grey a
// deep shadow of the game comes out at under the player's calibration, and a
// button either side to make the picture darker or brighter until the
// symbol is barely visible. Each step is stored at once and applied to the
// picture. Opened from the settings screen and, in the window, on the first
// start, before the player has ever chosen.
#pragma once

#include "engine/core/component.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/scene.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/text.hpp"
#include "game/settings/settings_screen.hpp"

namespace game {

class BrightnessCalibration : public engine::Component {
public:
    // The linear light the symbol stands for: a shadow the game means a
    // player to make out; at the neutral calibration it shows as a grey of
    // about 3% on black.
    static constexpr float kSymbolLight = 0.002f;

    engine::Handle<engine::GameObject> panel;    // set in the scene, inactive until opened
    engine::Handle<engine::Image> symbol;        // a white picture, tinted to its grey
    engine::Handle<engine::Text> value;          // the stored level
    engine::Handle<SettingsScreen> settings;     // hidden while this is open over it, shown again by DONE

    // Keys while open: left and right step, Return is DONE (and back, through the panel's back action).
    void update() override;

    void open();
    void darker() { step(-1); }
    void brighter() { step(+1); }
    void done();
    bool isOpen() const;

    // Opens the screen of `scene` if the player has never chosen a
    // brightness; whether it did.
    static bool openOnFirstStart(engine::Scene& scene);

private:
    void step(int direction);
    void show();
    bool fromSettings_ = false;
};

}  // namespace game
