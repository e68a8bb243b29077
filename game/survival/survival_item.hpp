// One receipt item lying in the survival scene: in reach it offers the shared
// pick-up button, and picking it up counts it on the receipt and towards the
// win, brings the Grisk sooner and closer, and takes the item away.
#pragma once

#include <cstdint>

#include "engine/core/game_object.hpp"
#include "game/fpkit/object_visible_checker.hpp"

namespace game {

class SurvivalItem : public ObjectVisibleChecker {
public:
    engine::Handle<engine::GameObject> player;  // carries SurvivalPlayer and DialogHelper
    engine::Handle<engine::GameObject> btn;     // the shared pick-up button
    int32_t id = 0;                             // the item's kind, 1 to 8

    void setup() override;
    void OnObjectVisibilityChanged(bool) override {}
    void onBtnClicked();
};

}  // namespace game
