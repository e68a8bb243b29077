#include "game/story/open_doors.hpp"

#include <cmath>

#include "engine/core/debug.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/input.hpp"
#include "engine/core/scene.hpp"
#include "game/fpkit/player.hpp"
#include "game/story/door_button.hpp"

namespace game {

namespace {
constexpr double kOneShotLifetime = 1;
// Below this the reading of the yaw is only float noise around the target.
constexpr float kSameYaw = 1e-3f;

float angularGap(float a, float b) {
    const float d = std::fabs(a - b);
    return std::fmin(d, 360.0f - d);
}
}  // namespace

void openDoors::start() {
    startRotation = transform().eulerAngles().y;
    endRotation = invert ? startRotation - static_cast<float>(doorAngle) : startRotation + static_cast<float>(doorAngle);
    if (endRotation >= 360) endRotation -= 360;
    // The yaw reads 0 to 360: an open yaw below 0 would never be reached.
    if (endRotation < 0) endRotation += 360;
    doorButton = door_button::find(gameObject().scene());
}

void openDoors::update() {
    if (engine::Input::getKeyDown(engine::Key::Q)) opened = !opened;
    const float target = opened ? endRotation : startRotation;
    engine::Transform& t = transform();
    engine::Vec3 e = t.eulerAngles();
    if (std::trunc(target) == std::trunc(e.y) || angularGap(target, e.y) < kSameYaw) return;
    const float diff = target - e.y;
    if (std::fabs(diff) < 1) {
        // The easing takes a share of what is left each frame, so from below
        // it would creep toward the target without ever reaching its degree.
        e.y = target;
        t.setEulerAngles(e);
        return;
    }
    t.rotate({0, diff * speed, 0});
}

void openDoors::onTriggerEnter(engine::Collider& other) {
    engine::Debug::log("player enter");
    if (!door_button::isPlayer(other)) return;
    // The last door waits, disabled, for the end animation; and for the Grisk.
    if (!isActiveAndEnabled() || spent_) return;
    if (lastDoor) {
        Player* p = Player::get();
        if (!p || !p->griskDestroyed) return;
    }
    engine::Handle<openDoors> self(this);
    door_button::offer(doorButton.get(), listener_, [self] {
        if (auto* d = self.get()) d->onDoorButtonClicked();
    });
}

void openDoors::onTriggerExit(engine::Collider& other) {
    engine::Debug::log("player exit");
    if (!door_button::isPlayer(other)) return;
    // A spent door took its button away at the press; the player may be
    // standing at another door by now.
    if (spent_) return;
    door_button::withdraw(doorButton.get(), listener_, true);
}

void openDoors::onDestroy() {
    // A one-shot door goes while its press may still be bound to the shared
    // button; later presses at other doors must not reach it.
    door_button::withdraw(doorButton.get(), listener_, false);
}

void openDoors::onDoorButtonClicked() {
    engine::Debug::log("clicked");
    if (!closeable) {
        if (spent_) return;
        spent_ = true;
        startRoutine(removeDoor());
        door_button::withdraw(doorButton.get(), listener_, true);
    }
    if (lastDoor) {
        if (auto* s = lastScene.get()) s->setActive(true);
        if (Player* p = gameObject().scene().findObjectOfType<Player>())
            if (p->transform().childCount() > 0) p->transform().child(0).gameObject().setActive(false);
    }
    opened = !opened;
}

engine::Routine openDoors::removeDoor() {
    co_await engine::wait(kOneShotLifetime);
    engine::destroy(*this);
}

}  // namespace game
