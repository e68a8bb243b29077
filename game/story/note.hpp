// A note in the house: opened on screen and put away with a tap, read once.
#pragma once

#include "engine/core/game_object.hpp"
#include "engine/ui/button.hpp"
#include "game/fpkit/object_visible_checker.hpp"

namespace game {

class Note : public ObjectVisibleChecker {
public:
    engine::Handle<engine::GameObject> player;
    engine::Handle<engine::GameObject> btn;
    engine::Handle<engine::GameObject> btnCanvas;  // the canvas the note is shown on
    engine::Handle<engine::Button> bookImage;      // the note's picture; a tap puts it away
    engine::Handle<engine::GameObject> joysticks;  // hidden while the note is open

    void setup() override;
    void OnObjectVisibilityChanged(bool visible) override;

    void onBtnClicked();
    void onNoteClicked();
};

}  // namespace game
