#include "game/menu/menu_camera_position_manager.hpp"

#include "engine/core/debug.hpp"
#include "engine/core/game_object.hpp"
#include "engine/tween/tween.hpp"
#include "engine/ui/ui_tweens.hpp"

namespace game {

namespace {
constexpr float kPulseScale = 1.2f;
constexpr float kPulseSeconds = 0.8f;
constexpr float kMoveSeconds = 1;

// A control's image and the captions drawn on it go together: a hidden
// control shows no stray caption and takes no touch through one.
void setShown(engine::Image& control, bool shown) {
    control.setEnabled(shown);
    for (auto* caption : control.gameObject().getComponentsInChildren<engine::Graphic>(true))
        if (caption != &control) caption->setEnabled(shown);
}
}  // namespace

void MenuCameraPositionManager::start() {
    if (auto* hint = touchImage.get())
        engine::tweenScale(hint->transform(), kPulseScale, kPulseSeconds)
            .setLoops(-1, engine::LoopType::Yoyo)
            .setEase(engine::Ease::InOutSine);
}

void MenuCameraPositionManager::GoToTop() {
    if (auto* hint = touchImage.get()) setShown(*hint, false);
    MoveTo(pos2.get() ? &pos2->transform() : nullptr, kPhoneShownY, backBtn, true);
}

void MenuCameraPositionManager::GoBackFromTop() {
    if (auto* back = backBtn.get()) setShown(*back, false);
    MoveTo(pos1.get() ? &pos1->transform() : nullptr, kPhoneHiddenY, touchImage, false);
}

void MenuCameraPositionManager::MoveTo(engine::Transform* pose, float phoneY,
                                       engine::Handle<engine::Image> enableWhenDone, bool covered) {
    engine::Transform* camera = cam.get() ? &cam->transform() : nullptr;
    engine::RectTransform* panel = phone.get();
    if (!camera || !pose || !panel) {
        engine::Debug::logError("MenuCameraPositionManager: camera, pose or phone panel missing; the view stays");
        return;
    }
    // A move still under way (only code can start one then) gives way to this one,
    // without enabling the control it was heading for.
    move_.kill();
    // The cover comes at once and goes once the panel has left, so nothing
    // under it can be pressed while the panel is on its way.
    if (covered)
        if (auto* c = cover.get()) c->setActive(true);
    move_ = engine::Sequence::create()
                .append(engine::tweenMove(*camera, pose->position(), kMoveSeconds))
                .join(engine::tweenRotate(*camera, pose->rotation(), kMoveSeconds))
                .join(engine::tweenAnchorPosY(*panel, phoneY, kMoveSeconds))
                .onComplete([enableWhenDone, covered, c = cover] {
                    if (auto* control = enableWhenDone.get()) setShown(*control, true);
                    if (auto* o = c.get(); o && !covered) o->setActive(false);
                });
}

}  // namespace game
