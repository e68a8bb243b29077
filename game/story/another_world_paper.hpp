// The paper in the forest: taking it gives the player the receipt and shows
// the button that opens it.
#pragma once

#include "engine/core/game_object.hpp"
#include "game/fpkit/object_visible_checker.hpp"

namespace game {

class AnotherWorldPaper : public ObjectVisibleChecker {
public:
    engine::Handle<engine::GameObject> player;
    engine::Handle<engine::GameObject> btn;
    engine::Handle<engine::GameObject> paperBtn;  // opens the receipt; hidden until taken

    void setup() override;
    void OnObjectVisibilityChanged(bool visible) override;

    void onBtnClicked();
};

}  // namespace game
