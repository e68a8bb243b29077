// The receipt found in the forest: opened from its button, it ticks the lines
// whose items have been laid into the circles.
#pragma once

#include <array>

#include "engine/core/component.hpp"
#include "engine/core/game_object.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/text.hpp"

namespace game {

class Receipt : public engine::Component {
public:
    engine::Handle<engine::GameObject> player;
    std::array<engine::Handle<engine::Text>, 5> texts;  // lines 0 to 4
    engine::Handle<engine::Button> receiptImage;        // a click on it closes the receipt
    engine::Handle<engine::GameObject> joysticks;

    void onBtnClicked();
    void updateTexts();
    void onReceiptClicked();
};

}  // namespace game
