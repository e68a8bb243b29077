// The crowbar: once held, the electric panel's stuck door can be forced.
#pragma once

#include "engine/core/game_object.hpp"
#include "game/fpkit/object_visible_checker.hpp"

namespace game {

class Crowbar : public ObjectVisibleChecker {
public:
    engine::Handle<engine::GameObject> player;  // carries Player and DialogHelper
    engine::Handle<engine::GameObject> btn;

    void setup() override;
    void OnObjectVisibilityChanged(bool visible) override;

    void onBtnClicked();
};

}  // namespace game
