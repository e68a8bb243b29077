// The electric panel: a small door, stuck until the crowbar forces it, in
// front of a lever whose first pull starts the electric screamer.
#pragma once

#include <functional>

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

private:
    std::function<void()> action(void (Electric::*handler)());

    // The angles the panel last gave the door and the lever (world, each in
    // -180..180). Kept rather than read back: the door hangs at a pitch of
    // 90 degrees, where a rotation's Euler angles fold its roll into its yaw.
    engine::Vec3 leverDoorAngles{0, 0, 0};
    engine::Vec3 leverAngles{0, 0, 0};
};

}  // namespace game
