#include "game/fpkit/pilot.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/core/engine.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/time.hpp"
#include "engine/nav/navigation_system.hpp"
#include "engine/physics/character_controller.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/physics.hpp"
#include "engine/render/renderer.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/event_system.hpp"
#include "engine/ui/rect_transform.hpp"
#include "game/fpkit/player_cam_controller.hpp"
#include "game/fpkit/player_controller.hpp"
#include "game/shell/settings_prefs.hpp"

namespace game {

namespace {

// Pointer ids of the pilot's two thumbs, apart from the driver's and the shooter bot's.
constexpr int kLookPointer = 21;
constexpr int kTapPointer = 22;

// A corner counts as reached this close (horizontally); the last one is the goal itself.
constexpr float kCornerReached = 0.3f;
// Without this much progress towards the corner in kStuckSeconds the walk plans again.
constexpr float kStuckProgress = 0.2f;
constexpr double kStuckSeconds = 1.0;
// How far from the trigger's centre the navmesh may be and still lead there.
constexpr float kGoalSearch = 5.0f;

// Of the angle still to turn, the share one frame's drag asks for: under 1 so
// a higher look sensitivity than expected still settles instead of overshooting.
constexpr float kTurnShare = 0.5f;
// One frame's drag at most, in pixels, so the thumb stays near the look area.
constexpr float kMaxDragStep = 60.0f;

float wrap180(float degrees) {
    float d = std::fmod(degrees + 180.0f, 360.0f);
    if (d < 0) d += 360.0f;
    return d - 180.0f;
}

float horizontalDistance(const engine::Vec3& a, const engine::Vec3& b) { return std::hypot(a.x - b.x, a.z - b.z); }

std::string metres(float value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", value);
    return text;
}

std::string seconds(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

engine::Collider* triggerOf(const engine::GameObject& o) {
    for (engine::Collider* c : o.getComponents<engine::Collider>())
        if (c->isTrigger() && c->enabled()) return c;
    return nullptr;
}

engine::Vec3 colliderCentre(const engine::Collider& c) { return c.gameObject().transform().transformPoint(c.center()); }

// What a player would call the middle of the object: what it draws, else its
// collider, else its origin.
engine::Vec3 centreOf(const engine::GameObject& o) {
    if (const auto* r = o.getComponent<engine::Renderer>(); r && r->hasGeometry()) return r->bounds().center();
    if (const auto* c = o.getComponent<engine::Collider>()) return colliderCentre(*c);
    return o.transform().position();
}

PlayerController* firstPersonPlayer(engine::Engine& engine) {
    return engine.scene().findObjectOfType<PlayerController>();
}

}  // namespace

Pilot::Pilot(std::string lookArea) : lookArea_(std::move(lookArea)) {}

void Pilot::walkTo(const std::string& name, double seconds) { begin(Op::Walk, name, seconds); }
void Pilot::face(const std::string& name, double seconds) { begin(Op::Face, name, seconds); }
void Pilot::press(const std::string& name, double seconds) { begin(Op::Press, name, seconds); }

void Pilot::begin(Op op, const std::string& name, double seconds) {
    // The controls of the operation before are let go at the next step, which has the engine.
    if (op_ != Op::None) releasePending_ = true;
    op_ = op;
    target_ = name;
    limit_ = seconds;
    started_ = -1;
    last_ = PilotResult::running();
    corners_.clear();
    corner_ = 0;
    distanceLeft_ = 0;
    tapDown_ = false;
}

void Pilot::release(engine::Engine& engine, engine::EventSystem& events) {
    letGo(engine, events);
    op_ = Op::None;
}

void Pilot::letGo(engine::Engine& engine, engine::EventSystem& events) {
    if (walking_) engine.input().setHeldAxes(0, 0);
    walking_ = false;
    stopLooking(events);
    if (tapDown_) events.pointerUp(kTapPointer, tapAt_);
    tapDown_ = false;
    releasePending_ = false;
}

void Pilot::stopLooking(engine::EventSystem& events) {
    if (lookDown_) events.pointerUp(kLookPointer, lookAt_);
    lookDown_ = false;
}

PilotResult Pilot::finish(engine::Engine& engine, engine::EventSystem& events, PilotResult result) {
    letGo(engine, events);
    op_ = Op::None;
    last_ = result;
    return result;
}

PilotResult Pilot::step(engine::Engine& engine, engine::EventSystem& events) {
    if (releasePending_) letGo(engine, events);
    if (op_ == Op::None) return last_;
    if (started_ < 0) started_ = engine::Time::time();
    switch (op_) {
        case Op::Walk: return stepWalk(engine, events);
        case Op::Face: return stepFace(engine, events);
        case Op::Press: return stepPress(engine, events);
        case Op::None: break;
    }
    return last_;
}

bool Pilot::timeUp() const { return engine::Time::time() - started_ >= limit_; }

bool Pilot::plan(engine::Engine&, const engine::Vec3& from, std::string& why) {
    const engine::NavigationSystem* nav = engine::NavigationSystem::get();
    const engine::NavMesh* mesh = nav ? nav->navMesh() : nullptr;
    if (!mesh) {
        why = "no navmesh in the scene";
        return false;
    }
    engine::Vec3 onMesh;
    corners_.clear();
    corner_ = 0;
    if (!mesh->samplePosition(goal_, kGoalSearch, onMesh) || !mesh->findPath(from, onMesh, corners_) ||
        corners_.empty()) {
        corners_.clear();
        why = "no path to " + target_;
        return false;
    }
    lastProgressTime_ = engine::Time::time();
    lastProgressDistance_ = horizontalDistance(from, corners_.front());
    return true;
}

PilotResult Pilot::stepWalk(engine::Engine& engine, engine::EventSystem& events) {
    const std::string what = "walk-to " + target_ + ": ";
    PlayerController* player = firstPersonPlayer(engine);
    if (!player) return finish(engine, events, PilotResult::failed(what + "no first-person player in the scene"));
    if (!player->moveJoystick) return finish(engine, events, PilotResult::failed(what + "the player has no move joystick"));
    engine::GameObject* target = engine.scene().find(target_);
    if (!target) return finish(engine, events, PilotResult::failed(what + "no such object"));
    engine::Collider* trigger = triggerOf(*target);
    if (!trigger) return finish(engine, events, PilotResult::failed(what + "it has no trigger volume"));

    engine::Transform& body = player->gameObject().transform();
    const engine::Vec3 at = body.position();
    goal_ = colliderCentre(*trigger);
    distanceLeft_ = glm::distance(at, goal_);

    // Inside: the physics sees the body's own width overlapping the trigger, as its trigger reports would.
    const auto* controller = player->gameObject().getComponent<engine::CharacterController>();
    const float width = controller ? controller->radius() : 0.1f;
    for (engine::Collider* c : engine::Physics::overlapSphere(at, width))
        if (c == trigger) return finish(engine, events, PilotResult::done());

    if (timeUp())
        return finish(engine, events,
                      PilotResult::failed(what + "time limit of " + seconds(limit_) + " s reached, " +
                                          metres(distanceLeft_) + " m left"));

    std::string why;
    if (corners_.empty() && !plan(engine, at, why)) return finish(engine, events, PilotResult::failed(what + why));

    while (corner_ + 1 < corners_.size() && horizontalDistance(at, corners_[corner_]) < kCornerReached) {
        ++corner_;
        lastProgressTime_ = engine::Time::time();
        lastProgressDistance_ = horizontalDistance(at, corners_[corner_]);
    }
    // Past the path's end the trigger's centre itself is the way, for a volume the mesh only borders.
    engine::Vec3 towards = corners_[corner_];
    if (corner_ + 1 == corners_.size() && horizontalDistance(at, towards) < kCornerReached) towards = goal_;

    const float distance = horizontalDistance(at, towards);
    if (distance < lastProgressDistance_ - kStuckProgress) {
        lastProgressDistance_ = distance;
        lastProgressTime_ = engine::Time::time();
    } else if (engine::Time::time() - lastProgressTime_ > kStuckSeconds) {
        // Caught on a corner or pushed off the line: plan again from here.
        if (!plan(engine, at, why)) return finish(engine, events, PilotResult::failed(what + why));
        towards = corners_[corner_];
    }

    engine::Vec3 way = towards - at;
    way.y = 0;
    if (glm::length(way) < 1e-4f) {
        engine.input().setHeldAxes(0, 0);
        return PilotResult::running();
    }
    // The stick's axes are the body's own: right and forward.
    const engine::Vec3 local = glm::inverse(body.rotation()) * glm::normalize(way);
    float h = local.x, v = local.z;
    const float most = std::max(std::abs(h), std::abs(v));
    if (most > 0) {
        h /= most;  // full deflection along the way, at walking speed
        v /= most;
    }
    engine.input().setHeldAxes(std::clamp(h, -1.0f, 1.0f), std::clamp(v, -1.0f, 1.0f));
    walking_ = true;
    return PilotResult::running();
}

PilotResult Pilot::stepFace(engine::Engine& engine, engine::EventSystem& events) {
    const std::string what = "face " + target_ + ": ";
    PlayerCamController* look = PlayerCamController::get();
    if (!look) return finish(engine, events, PilotResult::failed(what + "no first-person camera in the scene"));
    engine::GameObject* target = engine.scene().find(target_);
    if (!target) return finish(engine, events, PilotResult::failed(what + "no such object"));
    engine::GameObject* area = engine.scene().find(lookArea_);
    auto* areaRect = area ? area->getComponent<engine::RectTransform>() : nullptr;
    if (!areaRect) return finish(engine, events, PilotResult::failed(what + "no look area " + lookArea_));

    const engine::Vec3 eye = look->gameObject().transform().position();
    const engine::Vec3 to = centreOf(*target) - eye;
    const float wantYaw = glm::degrees(std::atan2(to.x, to.z));
    const float wantPitch = -glm::degrees(std::atan2(to.y, std::hypot(to.x, to.z)));
    // The view as it is drawn: the camera's own forward, turned on physics steps.
    const engine::Vec3 f = look->gameObject().transform().forward();
    const float yaw = glm::degrees(std::atan2(f.x, f.z));
    const float pitch = -glm::degrees(std::asin(std::clamp(f.y, -1.0f, 1.0f)));
    errorDegrees_ = std::max(std::abs(wrap180(wantYaw - yaw)), std::abs(wantPitch - pitch));
    if (errorDegrees_ <= kFaceToleranceDegrees) return finish(engine, events, PilotResult::done());
    if (timeUp())
        return finish(engine, events,
                      PilotResult::failed(what + "time limit of " + seconds(limit_) + " s reached, " +
                                          metres(errorDegrees_) + " degrees off"));

    // Steer by what the drags asked for so far, which the view follows at the next step.
    const float turn = wrap180(wantYaw - look->lookYaw());
    const float tilt = wantPitch - look->lookPitch();
    const engine::Rect rect = areaRect->screenRect();
    if (!lookDown_ || !rect.contains(lookAt_)) {
        // A new touch in the middle of the area; the thumb lifts first if it wandered off.
        stopLooking(events);
        lookAt_ = rect.center();
        events.pointerDown(kLookPointer, lookAt_);
        lookDown_ = true;
        return PilotResult::running();
    }
    // Screen x to the right turns right; screen y down tilts the view down,
    // up with the look inverted. The player's sensitivity scales both, so the
    // thumb moves less at a high one, as a player's would.
    const float k = std::max(SettingsPrefs::LookSensitivity(), 1e-3f);
    const float down = SettingsPrefs::InvertLook() ? -1.0f : 1.0f;
    engine::Vec2 drag{turn * kTurnShare / (k * std::max(look->horizontalRotationSpeed, 1e-3f)),
                      down * tilt * kTurnShare / (k * std::max(look->verticalRotationSpeed, 1e-3f))};
    if (glm::length(drag) > kMaxDragStep) drag *= kMaxDragStep / glm::length(drag);
    lookAt_ += drag;
    events.pointerMove(kLookPointer, lookAt_);
    return PilotResult::running();
}

PilotResult Pilot::stepPress(engine::Engine& engine, engine::EventSystem& events) {
    const std::string what = "press " + target_ + ": ";
    if (tapDown_) {
        events.pointerUp(kTapPointer, tapAt_);
        tapDown_ = false;
        return finish(engine, events, PilotResult::done());
    }
    engine::GameObject* button = engine.scene().find(target_, true);
    if (!button) return finish(engine, events, PilotResult::failed(what + "no such object"));
    auto* rect = button->getComponent<engine::RectTransform>();
    auto* selectable = button->getComponent<engine::Selectable>();
    if (!rect || !selectable) return finish(engine, events, PilotResult::failed(what + "it is not a button"));
    if (button->activeInHierarchy() && selectable->isInteractable()) {
        tapAt_ = rect->screenRect().center();
        events.pointerDown(kTapPointer, tapAt_);
        tapDown_ = true;
        return PilotResult::running();
    }
    if (timeUp())
        return finish(engine, events,
                      PilotResult::failed(what + "time limit of " + seconds(limit_) + " s reached, it never became active"));
    return PilotResult::running();
}

}  // namespace game
