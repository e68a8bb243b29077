#include "scenes/player_rig.hpp"

#include "engine/ui/canvas.hpp"
#include "engine/ui/image.hpp"
#include "game/fpkit/captions.hpp"
#include "game/fpkit/look_joystick_handler.hpp"
#include "scenes/ui_kit.hpp"

namespace scenes {

PlayerRig buildPlayerRig(engine::Scene& s, const engine::Vec3& position, float walkSpeed) {
    PlayerRig rig;
    rig.body = &s.createObject("Player");
    rig.body->tag = "Player";
    rig.body->transform().setPosition(position);
    auto& cc = rig.body->addComponent<engine::CharacterController>();
    cc.setRadius(0.4f);
    cc.setHeight(1.8f);
    rig.controller = &rig.body->addComponent<game::PlayerController>();
    rig.controller->speed = walkSpeed;

    rig.camera = &s.createObject("Camera", &rig.body->transform());
    rig.camera->tag = "MainCamera";
    rig.camera->transform().setLocalPosition({0, 0.7f, 0});
    auto& cam = rig.camera->addComponent<engine::Camera>();
    cam.setFieldOfView(60);
    rig.look = &rig.camera->addComponent<game::PlayerCamController>();
    rig.look->playerBody = *rig.body;

    rig.canvas = &canvas(s, "ControlsCanvas", 1);
    GameObject& moveArea = element(*rig.canvas, "MoveArea", {{0.25f, 0.5f}, {0, 0}, {960, 1080}});
    moveArea.addComponent<engine::Image>().color = {0, 0, 0, 0};  // invisible, still takes touches
    rig.joystick = &moveArea.addComponent<engine::FloatingJoystick>();
    auto& ring = image(moveArea, "Ring", {{0.3f, 0.75f}, {0, 0}, {260, 260}}, {1, 1, 1, 0.15f});
    ring.raycastTarget = false;
    auto& knob = image(ring.gameObject(), "Knob", {{0.5f, 0.5f}, {0, 0}, {110, 110}}, {1, 1, 1, 0.35f});
    knob.raycastTarget = false;
    rig.joystick->background = ring.gameObject().getComponent<engine::RectTransform>();
    rig.joystick->handle = knob.gameObject().getComponent<engine::RectTransform>();
    rig.controller->moveJoystick = *rig.joystick;

    GameObject& lookArea = element(*rig.canvas, "LookArea", {{0.75f, 0.5f}, {0, 0}, {960, 1080}});
    lookArea.addComponent<engine::Image>().color = {0, 0, 0, 0};
    lookArea.addComponent<game::LookJoystickHandler>();

    // Captions along the bottom edge, above the controls' touch areas, clear of the centre.
    auto& captionText = label(*rig.canvas, "Captions", {{0.5f, 1}, {0, -120}, {1400, 170}}, "", 40,
                              engine::Text::Alignment::LowerCenter);
    captionText.raycastTarget = false;
    auto& captions = rig.canvas->addComponent<game::Captions>();
    captions.label = captionText;
    captions.listener = *rig.camera;

    rig.layout = &rig.canvas->addComponent<game::MirroredLayout>();
    rig.layout->add(*moveArea.getComponent<engine::RectTransform>());
    rig.layout->add(*ring.gameObject().getComponent<engine::RectTransform>());
    rig.layout->add(*lookArea.getComponent<engine::RectTransform>());
    return rig;
}

}  // namespace scenes
