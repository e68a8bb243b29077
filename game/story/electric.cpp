/*
 * Presses only change state, and fixedUpdate turns that state into motion. The button first tries
 * the door; once the crowbar has opened it, the same button works the lever. Each physics step
 * eases the door and the lever toward the pose their flags ask for, using angles kept here. As the
 * lever comes down it switches on the electric screamer, whose turnLever can clear leverTurned and
 * send the lever back up.
 */
#include "game/story/electric.hpp"

#include <cmath>

#include "engine/core/debug.hpp"
#include "engine/core/scene.hpp"
#include "game/fpkit/aims_text.hpp"
#include "game/fpkit/dialog_helper.hpp"
#include "game/fpkit/player.hpp"
#include "game/shell/analytics_events.hpp"

namespace game {

namespace {

// Only the roll, z, decides whether the door or the lever still has to move; pitch and yaw are
// eased along with it.
const engine::Vec3 kDoorOpen{90, 0, -90};
const engine::Vec3 kDoorClosed{90, 0, 0};
constexpr float kDoorEase = 0.1f;
const engine::Vec3 kLeverDown{0, 0, 20};
const engine::Vec3 kLeverUp{0, 0, 145};
constexpr float kLeverDownEase = 0.8f;
constexpr float kLeverUpEase = 0.4f;
// The lever passes through this band of roll on its first steps down.
constexpr float kScreamerFrom = 20;
constexpr float kScreamerTo = 25;

// Brings an angle into the signed range the poses are written in: 270 becomes -90. Without this a
// door resting at -90 could read as 270 and be eased the long way round.
float signedDegrees(float degrees) { return engine::wrapDegrees(degrees + 180) - 180; }

engine::Vec3 signedAngles(const engine::Vec3& e) {
    return {signedDegrees(e.x), signedDegrees(e.y), signedDegrees(e.z)};
}

// One fixed step of easing `angles` toward `target`, written to `o`.
void easeToward(engine::GameObject& o, engine::Vec3& angles, const engine::Vec3& target, float factor) {
    // Each step covers a fixed share of what is left, so the motion slows toward the end. With the
    // door's factor of 0.1, a roll of 0 goes to -9, then to -17.1 on the way to -90.
    angles += factor * (target - angles);
    o.transform().setEulerAngles(angles);
}

// A missing object is logged once and gives an empty handle, which fixedUpdate then skips.
engine::Handle<engine::GameObject> findByName(engine::Scene& scene, const char* name) {
    engine::GameObject* o = scene.find(name);
    if (!o) engine::Debug::log(std::string("Electric: no object named ") + name);
    return engine::Handle<engine::GameObject>(o);
}

}  // namespace

// Wraps a handler so that it runs only while this panel still exists.
std::function<void()> Electric::action(void (Electric::*handler)()) {
    engine::Handle<Electric> self(this);
    return [self, handler] {
        if (auto* e = self.get()) (e->*handler)();
    };
}

void Electric::setup() {
    setBtn(btn.get(), action(&Electric::onBtnClickedOpenDoor));
    if (auto* p = player.get()) setPlayer(&p->transform());
}

void Electric::OnObjectVisibilityChanged(bool visible) {
    // Losing sight leaves the current action in place; it is chosen afresh when the panel is next
    // seen.
    if (!visible) return;
    // Keeps the button the base already holds; only the action follows the door.
    setBtn(nullptr, action(leverDoorOpened ? &Electric::onBtnClickedTurnLever : &Electric::onBtnClickedOpenDoor));
}

void Electric::start() {
    ObjectVisibleChecker::start();
    engine::Scene& scene = gameObject().scene();
    leverDoor = findByName(scene, "leverDoor");
    lever = findByName(scene, "lever");
    // Read once as the starting pose; from here on the kept angles lead and the transform follows.
    if (auto* d = leverDoor.get()) leverDoorAngles = signedAngles(d->transform().eulerAngles());
    if (auto* l = lever.get()) leverAngles = signedAngles(l->transform().eulerAngles());
}

void Electric::onBtnClickedOpenDoor() {
    engine::GameObject* p = player.get();
    Player* record = p ? p->getComponent<Player>() : nullptr;
    DialogHelper* dialog = p ? p->getComponent<DialogHelper>() : nullptr;
    // A missing player or Player component counts as having no crowbar.
    if (record && record->hasCrowbar) {
        leverDoorOpened = true;
        if (dialog) dialog->showMessage("It worked!", 1);
        // At once, so the next press of this visit already works the lever.
        setBtn(nullptr, action(&Electric::onBtnClickedTurnLever));
        logEvent("Electric_shield_with_crowbar");
        return;
    }
    if (dialog) {
        dialog->showMessage("Can't open!", 1);
        dialog->showMessage("Door stuck!", 1);
        dialog->showMessage("I need find something to open", 2);
    }
    if (auto* aims = AimsText::get()) aims->setAim_FindCrowbar();
    logEvent("Electric_shield_no_crowbar");
}

void Electric::onBtnClickedTurnLever() {
    engine::Debug::log("leverTurned");
    // A plain toggle: a second press sends the lever back up, even in the middle of its swing.
    leverTurned = !leverTurned;
}

void Electric::fixedUpdate() {
    ObjectVisibleChecker::fixedUpdate();
    if (auto* door = leverDoor.get()) {
        // The two door tests exclude each other through leverDoorOpened, so the door is eased one
        // way at most in a step.
        if (leverDoorOpened && leverDoorAngles.z > kDoorOpen.z) easeToward(*door, leverDoorAngles, kDoorOpen, kDoorEase);
        if (!leverDoorOpened && leverDoorAngles.z < kDoorClosed.z)
            easeToward(*door, leverDoorAngles, kDoorClosed, kDoorEase);
    }
    if (auto* l = lever.get()) {
        if (leverTurned && leverAngles.z > kScreamerFrom) {
            // Only on the way down: the swing back has leverTurned clear.
            if (leverAngles.z < kScreamerTo)
                if (auto* screamer = electricScreamer.get()) screamer->setActive(true);
            easeToward(*l, leverAngles, kLeverDown, kLeverDownEase);
        }
        // The way up is gentler: from 20 the roll goes to 70, then 100, then 118.
        if (!leverTurned && leverAngles.z < kLeverUp.z) easeToward(*l, leverAngles, kLeverUp, kLeverUpEase);
    }
}

}  // namespace game
