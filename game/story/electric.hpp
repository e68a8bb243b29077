// The electric panel: a small door, stuck until the crowbar forces it, in
// front of a lever whose first pull starts the electric screamer.
#pragma once

#include "engine/core/game_object.hpp"
#include "engine/core/math.hpp"
#include "game/fpkit/object_visible_checker.hpp"

namespace game {

class Electric : public ObjectVisibleChecker {
public:
    engine::Handle<engine::GameObject> btn;
    engine::Handle<engine::GameObject> electricScreamer;  // off until the lever starts it
    engine::Handle<engine::GameObject> player;            // carries Player and DialogHelper
    engine::Handle<engine::GameObject> leverDoor;         // found by name at start
    engine::Handle<engine::GameObject> lever;             // found by name at start
    bool leverDoorOpened = false;
    bool leverTurned = false;

    void setup() override;
    void OnObjectVisibilityChanged(bool visible) override;
    void start() override;
    void fixedUpdate() override;

    void onBtnClickedOpenDoor();
    void onBtnClickedTurnLever();
};

}  // namespace game
