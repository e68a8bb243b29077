#include "game/fpkit/player_cam_controller.hpp"

#include <algorithm>
#include <cmath>

#include "engine/render/render_settings.hpp"
#include "engine/tween/sequence.hpp"
#include "engine/tween/tween.hpp"
#include "game/shell/settings_prefs.hpp"

namespace game {

void PlayerCamController::HandleLookJoystick(const engine::PointerEventData& eventData) {
    const float k = SettingsPrefs::LookSensitivity();
    const float dx = eventData.delta.x * k;
    float dyUp = -eventData.delta.y * k;  // an upward drag tilts the view up
    if (SettingsPrefs::InvertLook()) dyUp = -dyUp;
    horizontal += dx * horizontalRotationSpeed;
    vertical = std::clamp(vertical - dyUp * verticalRotationSpeed, -clampValue, clampValue);
}

void PlayerCamController::AnimateDamage() {
    engine::Transform& t = transform();
    engine::Sequence::create()
        .append(engine::tweenLocalRotate(t, engine::Vec3(20, -6, -10), 0.2f).setLoops(2, engine::LoopType::Yoyo))
        .append(engine::tweenLocalRotate(t, engine::Vec3(0, 0, 0), 0.2f));
}

void PlayerCamController::StartDeathAnim(std::function<void()> whenDone) {
    engine::Transform& t = transform();
    engine::Handle<PlayerCamController> self(this);
    engine::Sequence::create()
        .appendInterval(0.4f)
        .append(engine::tweenLocalMove(t, engine::Vec3(0, 0, 0), 1))
        .join(engine::tweenLocalRotate(t, engine::Vec3(-90, 0, 0), 1).onComplete([self] {
            if (auto* c = self.get()) c->startChangingFogColor = true;
        }))
        .append(engine::tweenLocalMove(t, engine::Vec3(0, 0, 0), 1))
        .onComplete(std::move(whenDone));
}

void PlayerCamController::lookAt(const engine::Vec3& worldTarget) {
    if (startChangingFogColor) return;
    const engine::Vec3 d = worldTarget - transform().position();
    const float flat = std::sqrt(d.x * d.x + d.z * d.z);
    if (flat < 1e-6f && std::abs(d.y) < 1e-6f) return;
    // The turn stays unwrapped: step the shortest way from where it is.
    const float yaw = glm::degrees(std::atan2(d.x, d.z));
    horizontal += engine::wrapDegrees(yaw - horizontal + 180) - 180;
    vertical = std::clamp(glm::degrees(std::atan2(-d.y, flat)), -clampValue, clampValue);
    applyLook();
}

void PlayerCamController::applyLook() {
    auto* body = playerBody.get();
    if (!body) {
        // Without a body only the pitch is the camera's own.
        transform().setEulerAngles({vertical, transform().eulerAngles().y, 0});
        return;
    }
    // The camera faces the body's way: a yaw a scripted scene gave it alone
    // must not stay on as an offset between the view and the look angles.
    body->transform().setEulerAngles({0, horizontal, 0});
    transform().setEulerAngles({vertical, horizontal, 0});
}

void PlayerCamController::fixedUpdate() {
    if (!startChangingFogColor) {
        if (lookHeld) return;
        applyLook();
        return;
    }
    const engine::Vec4 red{1, 0, 0, 1};
    engine::Vec4& fog = engine::renderSettings(gameObject().scene()).fogColor;
    fog += (red - fog) * 0.05f;
}

}  // namespace game
