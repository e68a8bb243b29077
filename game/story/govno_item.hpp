// An item of the receipt lying in the house: taking it counts it towards its
// floor circle.
#pragma once

#include <cstdint>

#include "engine/core/game_object.hpp"
#include "game/fpkit/object_visible_checker.hpp"

namespace game {

class GovnoItem : public ObjectVisibleChecker {
public:
    engine::Handle<engine::GameObject> player;  // Player, DialogHelper
    engine::Handle<engine::GameObject> btn;
    int32_t id = 0;  // 1 candle, 2-5 photos, 6 ginger, 7 doll, 8 knife

    void setup() override;
    void OnObjectVisibilityChanged(bool visible) override;

    void onBtnClicked();
};

}  // namespace game
