// A sliding door worked by the shared "doorButton": its leaf (second child)
// slides along its local z onto the fixed part (first child) and back, eased
// on every physics step.
#pragma once

#include <cstdint>

#include "engine/core/component.hpp"
#include "engine/core/game_object.hpp"
#include "engine/ui/ui_event.hpp"

namespace game {

class RollingOpenDoor : public engine::Component {
public:
    engine::Handle<engine::GameObject> stoit;  // the fixed part
    engine::Handle<engine::GameObject> ezdit;  // the sliding leaf
    engine::Handle<engine::GameObject> doorButton;
    float speed = 0.1f;  // fraction of the remaining distance per step
    float startMotion = 0;
    float endMotion = 0;
    bool opened = false;

    void start() override;
    void fixedUpdate() override;
    void onTriggerEnter(engine::Collider& other) override;
    void onTriggerExit(engine::Collider& other) override;
    void onDestroy() override;

    void onDoorButtonClicked();

private:
    void bindButton(bool bind);

    engine::ListenerId listener_ = 0;
    int64_t keyFrame_ = -1;
};

}  // namespace game
