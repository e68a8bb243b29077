// The book with the safe's password: opened on screen, a tap on the page
// reads it. It is placed in the house by the first failed try at the safe.
#pragma once

#include "engine/core/game_object.hpp"
#include "engine/ui/button.hpp"
#include "game/fpkit/object_visible_checker.hpp"

namespace game {

class Book : public ObjectVisibleChecker {
public:
    engine::Handle<engine::GameObject> player;  // carries Player and DialogHelper
    engine::Handle<engine::GameObject> btn;
    engine::Handle<engine::GameObject> btnCanvas;  // the canvas the open book is shown on
    engine::Handle<engine::Button> bookImage;      // the open book; a tap reads it
    engine::Handle<engine::GameObject> joysticks;  // hidden while the book is open

    void setup() override;
    void OnObjectVisibilityChanged(bool visible) override;

    void onBtnClicked();
    void onBookClicked();
};

}  // namespace game
