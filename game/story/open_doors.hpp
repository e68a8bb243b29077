// A hinged door worked by the shared "doorButton": each press flips it between
// closed and open and it eases toward that end every frame. It can be one-shot
// (opens once, then stops reacting) or the story's last door, offered only
// once the Grisk is destroyed, whose press starts the final scene.
#pragma once

#include <cstdint>

#include "engine/core/component.hpp"
#include "engine/core/game_object.hpp"
#include "engine/ui/ui_event.hpp"

namespace game {

class openDoors : public engine::Component {
public:
    float speed = 0.1f;  // fraction of the remaining angle turned per frame
    bool invert = false;
    bool closeable = true;
    bool lastDoor = false;
    int32_t doorAngle = 90;
    engine::Handle<engine::GameObject> lastScene;  // the last door's final scene
    float startRotation = 0;  // closed yaw, in [0, 360)
    float endRotation = 0;    // open yaw, in [0, 360)
    engine::Handle<engine::GameObject> doorButton;
    bool opened = false;

    void start() override;
    void update() override;
    void onTriggerEnter(engine::Collider& other) override;
    void onTriggerExit(engine::Collider& other) override;
    void onDestroy() override;

    void onDoorButtonClicked();

private:
    void bindButton(bool bind);
    engine::Routine removeDoor();

    engine::ListenerId listener_ = 0;
    // A one-shot door once pressed. Its trigger turns with it and sweeps over a
    // player standing still, who seems to leave and come back: it must not offer
    // the button again in the second before it goes.
    bool spent_ = false;
};

}  // namespace game
