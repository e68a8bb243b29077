/*
 * Plays a scripted scare whose handlers mostly set flags or switch objects, while the fixed-step
 * update does the moving. openSafe drives the door until it has swung far enough, and hasPistol
 * hands the camera to this component until it is destroyed. startDeath starts a routine that
 * waits, swaps one environment for the other, moves the player there and finally destroys this
 * object. Handles are tested before use, so an object that is gone skips its own part and the rest
 * goes on.
 */
#include "game/story/safe_screamer.hpp"

#include <cmath>
#include <sstream>
#include <string>

#include "engine/core/debug.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/time.hpp"
#include "engine/physics/character_controller.hpp"
#include "engine/render/render_settings.hpp"
#include "game/fpkit/aims_text.hpp"
#include "game/fpkit/player.hpp"
#include "game/fpkit/player_cam_controller.hpp"
#include "game/fpkit/sound_player.hpp"
#include "game/shell/analytics_events.hpp"

namespace game {

namespace {
constexpr float kScreamerFogEnd = 15;
constexpr float kOtherWorldFogEnd = 25;
constexpr float kAimAboveHead = 0.3f;
// Compared with the camera's local height before the rise is added, so the last step can end up to
// 0.05 above this.
constexpr float kLockedHeight = 1.15f;
constexpr float kRisePerStep = 0.05f;
// A speed, unlike the two per-step constants around it: a fixed step of 0.02 s allows a turn of
// 0.16 radians, about 9 degrees.
constexpr float kTurnRadiansPerSecond = 8;
constexpr float kDoorStepDegrees = 5.5f;
constexpr float kDoorOpenBelow = 260;
constexpr double kBlackScreenSeconds = 3;
const engine::Vec3 kOtherWorldStart{-18, 2, -113};

// `from` turned toward `to` by at most `maxRadians`; both unit vectors.
engine::Vec3 rotateTowards(const engine::Vec3& from, const engine::Vec3& to, float maxRadians) {
    // Rounding can push the dot product of two unit vectors just past 1, where acos gives NaN.
    const float cosAngle = glm::clamp(glm::dot(from, to), -1.0f, 1.0f);
    const float angle = std::acos(cosAngle);
    if (angle <= maxRadians) return to;
    engine::Vec3 axis = glm::cross(from, to);
    if (glm::length(axis) < 1e-6f) {
        // Facing straight away: any axis across `from` turns it; prefer turning about up.
        axis = glm::cross(from, engine::Vec3(0, 1, 0));
        if (glm::length(axis) < 1e-6f) axis = glm::cross(from, engine::Vec3(1, 0, 0));
    }
    return glm::normalize(glm::angleAxis(maxRadians, glm::normalize(axis)) * from);
}

std::string number(float v) {
    std::ostringstream out;
    out << v;
    return out.str();
}
}  // namespace

void SafeScreamer::start() {
    engine::renderSettings(gameObject().scene()).fogEndDistance = kScreamerFogEnd;
    if (auto* m = music.get()) m->stop();
    if (auto* p = player.get())
        if (auto* sp = p->getComponent<SoundPlayer>()) sp->soundSafeScreamer();
}

void SafeScreamer::fixedUpdate() {
    turnCamera();
    swingSafeDoor();
}

// Two phases: below the locked height the camera climbs and turns at a limited rate, then it is
// pointed straight at the aim on every step and so follows a moving head.
void SafeScreamer::turnCamera() {
    engine::GameObject* head = griskHead.get();
    engine::GameObject* c = cam.get();
    if (!hasPistol || !head || !c) return;
    const engine::Vec3 aim = head->transform().position() + engine::Vec3(0, kAimAboveHead, 0);
    engine::Transform& t = c->transform();
    if (t.localPosition().y < kLockedHeight) {
        t.setLocalPosition(t.localPosition() + engine::Vec3(0, kRisePerStep, 0));
        // Taken after the climb and in world space, since the climb itself is in the parent's
        // space.
        const engine::Vec3 toAim = aim - t.position();
        // Normalizing a zero vector would give NaN; the climb above is kept for this step.
        if (glm::length(toAim) < 1e-6f) return;
        const float maxTurn = kTurnRadiansPerSecond * static_cast<float>(engine::Time::fixedDeltaTime());
        const engine::Vec3 forward = rotateTowards(t.forward(), glm::normalize(toAim), maxTurn);
        t.lookAt(t.position() + forward);
    } else {
        t.lookAt(aim);
    }
}

void SafeScreamer::swingSafeDoor() {
    engine::GameObject* door = safeDoor.get();
    if (!openSafe || !door) return;
    engine::Transform& t = door->transform();
    engine::Vec3 e = t.eulerAngles();
    engine::Debug::log("safe" + number(e.y));
    e.y -= kDoorStepDegrees;
    t.setEulerAngles(e);
    // The angle is read back from the transform. A door at 270 goes to 264.5, then to 259, and the
    // flag drops after two steps.
    if (t.eulerAngles().y < kDoorOpenBelow) openSafe = false;
}

void SafeScreamer::setOpenSafe() { openSafe = true; }

void SafeScreamer::setHasPistol() {
    hasPistol = true;
    // The player's look control writes the same camera on every step; while
    // the screamer aims it, the look control stands aside.
    if (auto* c = cam.get())
        if (auto* look = c->getComponent<PlayerCamController>()) look->holdLook(true);
}

void SafeScreamer::startGriskAnim() {
    if (auto* a = griskAnim.get()) a->setBool("run", true);
    if (auto* s = griskScream.get()) s->setEnabled(true);
    if (auto* b = fireBtn.get()) b->setActive(true);
}

void SafeScreamer::shotSound() {
    engine::AudioSource* s = audioSource.get();
    if (!s) return;
    s->setClip(shot);
    s->setVolume(1);
    s->setLoop(false);
    s->play();
}

void SafeScreamer::startDeath() {
    if (auto* b = blackScreen.get()) b->setActive(true);
    startRoutine(destroyScreamer());
}

engine::Routine SafeScreamer::destroyScreamer() {
    co_await engine::wait(kBlackScreenSeconds);
    engine::renderSettings(gameObject().scene()).fogEndDistance = kOtherWorldFogEnd;
    if (auto* w = anotherWorld.get()) w->setActive(true);
    if (auto* h = environment.get()) h->setActive(false);
    if (auto* n = noise.get()) {
        n->minNoiseDelay = 1;
        n->maxNoiseDelay = 5;
    }
    if (engine::GameObject* p = player.get()) {
        if (auto* story = p->getComponent<Player>()) story->safeScreamerPassed = true;
        // Moved with the controller off, so it does not pull the player back.
        auto* controller = p->getComponent<engine::CharacterController>();
        if (controller) controller->setEnabled(false);
        p->transform().setPosition(kOtherWorldStart);
        if (controller) controller->setEnabled(true);
    }
    if (auto* m = music.get()) {
        m->setClip(forestSound);
        m->play();
    }
    if (auto* j = joysticks.get()) j->transform().setLocalScale({1, 1, 1});
    if (auto* aims = AimsText::get()) aims->setAim_FindWayOut();
    logEvent("Safe_screamer_passed");
    if (auto* s = safe.get()) engine::destroy(*s);
    // Last, because the lines above still use this component's handles; its onDestroy then gives
    // the look control back.
    engine::destroy(gameObject());
}

void SafeScreamer::onDestroy() {
    // Without hasPistol this component has not taken the look control, so there is nothing to give
    // back.
    if (!hasPistol) return;
    if (auto* c = cam.get())
        if (auto* look = c->getComponent<PlayerCamController>()) look->holdLook(false);
}

}  // namespace game
