/*
 * Slides a door leaf between two z positions taken from its own children at start. The button and
 * the Q key merely flip the opened flag, and fixedUpdate() moves the leaf toward whichever end the
 * flag selects, so a press in mid-slide turns it round from where it is. The trigger handlers bind
 * and release the shared button, with listener_ carrying the binding between them.
 */
#include "game/story/rolling_open_door.hpp"

#include <cmath>
#include <sstream>

#include "engine/core/debug.hpp"
#include "engine/core/input.hpp"
#include "engine/core/scene.hpp"
#include "engine/core/time.hpp"
#include "game/story/door_button.hpp"

namespace game {

namespace {
// Easing covers a share of the rest and would go on in ever smaller steps; within this distance
// the leaf counts as arrived.
constexpr float kClose = 0.001f;
}  // namespace

void RollingOpenDoor::start() {
    engine::Transform& t = transform();
    if (t.childCount() < 2) {
        engine::Debug::log("RollingOpenDoor: " + gameObject().path() + " needs its fixed part and its leaf as children");
    } else {
        stoit = t.child(0).gameObject();
        ezdit = t.child(1).gameObject();
    }
    if (auto* leaf = ezdit.get()) startMotion = leaf->transform().localPosition().z;
    // Both z values are local to this same parent, which is what makes them comparable.
    if (auto* fixed = stoit.get()) endMotion = fixed->transform().localPosition().z;
    doorButton = door_button::find(gameObject().scene());
}

void RollingOpenDoor::fixedUpdate() {
    // A frame may run two steps or none; the key flips the door once per press.
    const int64_t frame = engine::Time::frameCount();
    if (frame != keyFrame_ && engine::Input::getKeyDown(engine::Key::Q)) {
        keyFrame_ = frame;
        opened = !opened;
    }
    engine::GameObject* leaf = ezdit.get();
    if (!leaf) return;
    const float target = opened ? endMotion : startMotion;
    engine::Vec3 p = leaf->transform().localPosition();
    if (std::fabs(p.z - target) <= kClose) return;
    // At speed 0.1, a leaf going from 0 to 1 reaches 0.1, then 0.19, then 0.271.
    const float step = (target - p.z) * speed;
    if (opened) {
        std::ostringstream line;
        line << "endMotion = " << target << "plus " << step;
        engine::Debug::log(line.str());
    }
    p.z += step;
    leaf->transform().setLocalPosition(p);
}

void RollingOpenDoor::onTriggerEnter(engine::Collider& other) {
    engine::Debug::log("player enter");
    if (!door_button::isPlayer(other)) return;
    engine::Handle<RollingOpenDoor> self(this);
    door_button::offer(doorButton.get(), listener_, [self] {
        if (auto* d = self.get()) d->onDoorButtonClicked();
    });
}

void RollingOpenDoor::onTriggerExit(engine::Collider& other) {
    engine::Debug::log("player exit");
    if (!door_button::isPlayer(other)) return;
    door_button::withdraw(doorButton.get(), listener_, true);
}

// The button is shared, so a door that goes away must take its own listener with it.
void RollingOpenDoor::onDestroy() { door_button::withdraw(doorButton.get(), listener_, false); }

void RollingOpenDoor::onDoorButtonClicked() {
    engine::Debug::log("clicked");
    opened = !opened;
}

}  // namespace game
