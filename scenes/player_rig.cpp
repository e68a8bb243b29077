#include "scenes/player_rig.hpp"

#include "engine/ui/canvas.hpp"
#include "engine/ui/canvas_group.hpp"
#include "engine/ui/image.hpp"
#include "game/fpkit/captions.hpp"
#include "game/fpkit/look_joystick_handler.hpp"
#include "scenes/ui_kit.hpp"

namespace scenes {

namespace {

constexpr float kRingSize = 260, kKnobSize = 110;
// Of the ring's radius: the ring picture's rim lies at 0.45 of its size, the
// knob picture's edge at 0.47 of its own.
constexpr float kKnobTravel = (0.45f * kRingSize - 0.47f * kKnobSize) / (0.5f * kRingSize);

// How far in from the safe area's sides the thumbs' controls reach.
constexpr float kThumbColumn = 500;

// Stretches a touch area over the left or right half of the safe area.
void halfOfSafeArea(GameObject& o, bool right) {
    auto* r = o.getComponent<engine::RectTransform>();
    r->anchorMin = {right ? 0.5f : kSafeInset.x, kSafeInset.y};
    r->anchorMax = {right ? 1 - kSafeInset.x : 0.5f, 1 - kSafeInset.y};
    r->sizeDelta = {0, 0};
}

}  // namespace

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
    // Each half of the safe area takes one thumb: touches at the very edge
    // belong to the phone's own gestures.
    GameObject& moveArea = element(*rig.canvas, "MoveArea", {});
    halfOfSafeArea(moveArea, false);
    moveArea.addComponent<engine::Image>().color = {0, 0, 0, 0};  // invisible, still takes touches
    rig.joystick = &moveArea.addComponent<engine::FloatingJoystick>();
    // At rest in the bottom corner, where the thumb lies; it moves to where the thumb lands.
    auto& ring = image(moveArea, "Ring", {{0, 1}, {200, -190}, {kRingSize, kRingSize}}, {1, 1, 1, 1});
    ring.sprite = uiPicture("stick_ring");
    ring.raycastTarget = false;
    ring.gameObject().addComponent<engine::CanvasGroup>().blocksRaycasts = false;
    auto& knob = image(ring.gameObject(), "Knob", {{0.5f, 0.5f}, {0, 0}, {kKnobSize, kKnobSize}}, {1, 1, 1, 1});
    knob.sprite = uiPicture("stick_knob");
    knob.raycastTarget = false;
    rig.joystick->background = ring.gameObject().getComponent<engine::RectTransform>();
    rig.joystick->handle = knob.gameObject().getComponent<engine::RectTransform>();
    rig.joystick->look = ring.gameObject().getComponent<engine::CanvasGroup>();
    // The knob's edge stops at the ring's rim (both pictures leave a margin).
    rig.joystick->handleRange = kKnobTravel;
    rig.controller->moveJoystick = *rig.joystick;

    GameObject& lookArea = element(*rig.canvas, "LookArea", {});
    halfOfSafeArea(lookArea, true);
    lookArea.addComponent<engine::Image>().color = {0, 0, 0, 0};
    lookArea.addComponent<game::LookJoystickHandler>();

    // Captions along the bottom edge between the thumbs' controls (the stick
    // and the fire and reload buttons, on either side), so they never cover one.
    auto& captionText = label(*rig.canvas, "Captions", {}, "", 40, engine::Text::Alignment::LowerCenter);
    captionText.raycastTarget = false;
    auto* band = captionText.gameObject().getComponent<engine::RectTransform>();
    band->anchorMin = {kSafeInset.x, 1 - kSafeInset.y};
    band->anchorMax = {1 - kSafeInset.x, 1 - kSafeInset.y};
    band->pivot = {0.5f, 1};
    band->sizeDelta = {-2 * kThumbColumn, 170};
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
