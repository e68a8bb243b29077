#include "game/shooter/shooter_bot.hpp"

#include <cmath>
#include <limits>
#include <optional>

#include "engine/core/engine.hpp"
#include "engine/ui/event_system.hpp"
#include "engine/ui/rect_transform.hpp"
#include "game/fpkit/player_cam_controller.hpp"
#include "game/shooter/grisk_spawner.hpp"
#include "game/shooter/power_up.hpp"
#include "game/shooter/shooter_grisk.hpp"
#include "game/shooter/shooter_player.hpp"
#include "game/shooter/weapon.hpp"

namespace game {

namespace {

constexpr float kKeepAway = 9.0f;      // backs off from a Grisk closer than this
constexpr float kSafeForBoxes = 16.0f; // walks to a box only with no Grisk this close
// Stays this far inside the level's spawn area, which runs close to the walls,
// so it never grinds along one.
constexpr float kInsideSpawnArea = 3.0f;
constexpr float kAimTolerance = 3.0f;  // degrees

struct Area {
    engine::Vec2 min, max;
    bool contains(const engine::Vec3& p) const { return p.x >= min.x && p.x <= max.x && p.z >= min.y && p.z <= max.y; }
    engine::Vec3 centre() const { return {(min.x + max.x) * 0.5f, 0, (min.y + max.y) * 0.5f}; }
};

// Where the bot may roam: the spawner's rectangle, shrunk; none without a
// spawner and both of its corners (then it roams anywhere).
std::optional<Area> roamingArea() {
    const GriskSpawner* spawner = GriskSpawner::get();
    const engine::GameObject* a = spawner ? spawner->sideLimit1.get() : nullptr;
    const engine::GameObject* b = spawner ? spawner->sideLimit2.get() : nullptr;
    if (!a || !b) return std::nullopt;
    const engine::Vec3 p = a->transform().position(), q = b->transform().position();
    Area area{{std::min(p.x, q.x) + kInsideSpawnArea, std::min(p.z, q.z) + kInsideSpawnArea},
              {std::max(p.x, q.x) - kInsideSpawnArea, std::max(p.z, q.z) - kInsideSpawnArea}};
    // A spawn area narrower than the margin leaves its middle line.
    for (int i = 0; i < 2; ++i)
        if (area.min[i] > area.max[i]) area.min[i] = area.max[i] = (area.min[i] + area.max[i]) * 0.5f;
    return area;
}

float wrap180(float degrees) {
    float d = std::fmod(degrees + 180.0f, 360.0f);
    if (d < 0) d += 360.0f;
    return d - 180.0f;
}

}  // namespace

void ShooterBot::setFire(engine::EventSystem& events, bool down) {
    if (down == fireDown_) return;
    engine::GameObject* button = engine::Engine::current().scene().find("FireButton");
    auto* rect = button ? button->getComponent<engine::RectTransform>() : nullptr;
    if (!rect) return;
    const engine::Vec2 at = rect->screenRect().center();
    if (down)
        events.pointerDown(kFirePointer, at);
    else
        events.pointerUp(kFirePointer, at);
    fireDown_ = down;
    framesDown_ = 0;
}

void ShooterBot::release(engine::Engine& engine, engine::EventSystem& events) {
    setFire(events, false);
    engine.input().setHeldAxes(0, 0);
}

void ShooterBot::beforeFrame(engine::Engine& engine, engine::EventSystem& events) {
    ShooterPlayer* player = ShooterPlayer::get();
    PlayerCamController* look = PlayerCamController::get();
    if (!player || !look || player->isDead()) {
        release(engine, events);
        return;
    }
    const engine::Vec3 me = player->gameObject().transform().position();
    const engine::Vec3 eye = look->gameObject().transform().position();

    const ShooterGrisk* nearest = nullptr;
    float nearestDistance = std::numeric_limits<float>::infinity();
    for (const ShooterGrisk* g : engine.scene().findObjectsOfType<ShooterGrisk>()) {
        if (g->griskDied) continue;
        const float d = glm::distance(g->gameObject().transform().position(), me);
        if (d < nearestDistance) {
            nearestDistance = d;
            nearest = g;
        }
    }

    // Aim: turn the view the way a drag on the look area would.
    bool aimed = false;
    if (nearest) {
        const engine::Vec3 target = nearest->gameObject().transform().position() + engine::Vec3(0, 1.1f, 0);
        const engine::Vec3 to = target - eye;
        const float wantYaw = glm::degrees(std::atan2(to.x, to.z));
        const float wantPitch = -glm::degrees(std::atan2(to.y, std::hypot(to.x, to.z)));
        const float turn = std::clamp(wrap180(wantYaw - look->lookYaw()), -25.0f, 25.0f);
        const float tilt = std::clamp(wantPitch - look->lookPitch(), -15.0f, 15.0f);
        engine::PointerEventData drag;
        drag.delta = {turn / look->horizontalRotationSpeed, tilt / look->verticalRotationSpeed};
        look->HandleLookJoystick(drag);
        aimed = std::abs(wrap180(wantYaw - look->lookYaw())) < kAimTolerance && std::abs(turn) < kAimTolerance;
    }

    // Fire while aimed; a weapon that fires once per press is pressed again and again.
    const Weapon* weapon = Weapon::get();
    const bool single = weapon && !weapon->info().holdToFire;
    if (aimed && !(single && fireDown_ && framesDown_ > 2))
        setFire(events, true);
    else
        setFire(events, false);
    if (fireDown_) ++framesDown_;

    // Walk: away from a close Grisk, to a box when it is safe, back to the middle near the walls.
    engine::Vec3 walk(0);
    if (nearest && nearestDistance < kKeepAway) {
        walk = me - nearest->gameObject().transform().position();
    } else if (!nearest || nearestDistance > kSafeForBoxes) {
        float best = std::numeric_limits<float>::infinity();
        for (const PowerUp* box : engine.scene().findObjectsOfType<PowerUp>()) {
            const engine::Vec3 to = box->gameObject().transform().position() - me;
            if (glm::length(to) < best) {
                best = glm::length(to);
                walk = to;
            }
        }
    }
    walk.y = 0;
    if (const auto area = roamingArea(); area && !area->contains(me)) walk += (area->centre() - me) * 0.5f;
    walk.y = 0;
    if (glm::length(walk) < 0.5f) {
        engine.input().setHeldAxes(0, 0);
        return;
    }
    const engine::Vec3 local =
        glm::inverse(player->gameObject().transform().rotation()) * glm::normalize(walk);
    engine.input().setHeldAxes(std::clamp(local.x, -1.0f, 1.0f), std::clamp(local.z, -1.0f, 1.0f));
}

}  // namespace game
