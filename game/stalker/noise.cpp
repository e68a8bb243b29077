#include "game/stalker/noise.hpp"

#include <cstdio>
#include <string>

#include "engine/core/debug.hpp"
#include "engine/core/random.hpp"
#include "engine/physics/physics.hpp"
#include "game/fpkit/player.hpp"

namespace game {

namespace {

// A short burst: the grain stays up and the Grisk stays shown this long.
constexpr float kBurstMin = 0.2f;
constexpr float kBurstMax = 0.5f;

// Where in front of the player a Grisk may stand, along the player's own axes.
constexpr float kAheadMin = 2, kAheadMax = 3;
constexpr float kRiseMin = -0.2f, kRiseMax = 0.2f;
constexpr float kSideMin = -2, kSideMax = 2;

// The shown Grisk's origin is at its feet, the tested point near its middle.
const engine::Vec3 kFeetBelowPoint{0, 1, 0};
// It looks a little below the player's origin, at the face rather than above it.
const engine::Vec3 kGazeBelowPlayer{0, 0.5f, 0};

std::string formatPosition(const engine::Vec3& p) {
    char text[96];
    std::snprintf(text, sizeof text, "(%.2f, %.2f, %.2f)", p.x, p.y, p.z);
    return text;
}

}  // namespace

void Noise::start() {
    cam = gameObject().getComponent<engine::FilmGrain>();
    startRoutine(makeNoise());
}

bool Noise::safeScreamerPassed() const {
    SoundPlayer* sounds = player.get();
    const Player* story = sounds ? sounds->gameObject().getComponent<Player>() : nullptr;
    return story && story->safeScreamerPassed;
}

engine::Routine Noise::makeNoise() {
    // The bounds are read here, at the draw: a pause under way keeps its length.
    co_await engine::wait(engine::Random::range(minNoiseDelay, maxNoiseDelay));

    if (safeScreamerPassed()) {
        if (engine::FilmGrain* grain = cam.get()) grain->intensity = 1;
        if (SoundPlayer* sounds = player.get()) sounds->soundPshPsh();
        const engine::Vec3 p = getGriskPosiblePosition();
        if (engine::Random::value() > kShowChance && p != engine::Vec3(0)) {
            SoundPlayer* sounds = player.get();
            engine::GameObject* monster = grisk.get();
            if (sounds) sounds->soundGriskScream();
            if (monster) {
                monster->setActive(true);
                monster->transform().setPosition(p - kFeetBelowPoint);
                if (sounds) monster->transform().lookAt(sounds->gameObject().transform().position() - kGazeBelowPlayer);
            }
        }
    }

    co_await engine::wait(engine::Random::range(kBurstMin, kBurstMax));

    // Read again: the flag may have turned during the burst, and the calm step
    // then tidies up even though this burst showed nothing.
    if (safeScreamerPassed()) {
        if (engine::FilmGrain* grain = cam.get()) grain->intensity = kRestingGrain;
        if (engine::GameObject* monster = grisk.get()) monster->setActive(false);
        if (SoundPlayer* sounds = player.get()) sounds->stopSound();
    }

    // Started as this one's last act, so exactly one runs at a time.
    startRoutine(makeNoise());
}

engine::Vec3 Noise::getGriskPosiblePosition() {
    SoundPlayer* sounds = player.get();
    if (!sounds) return engine::Vec3(0);
    const engine::Transform& body = sounds->gameObject().transform();
    for (int i = 0; i < kPlaceTries; ++i) {
        const float ahead = engine::Random::range(kAheadMin, kAheadMax);
        const float rise = engine::Random::range(kRiseMin, kRiseMax);
        const float side = engine::Random::range(kSideMin, kSideMax);
        const engine::Vec3 candidate =
            body.position() + body.forward() * ahead + body.up() * rise + body.right() * side;
        if (isNoOtherObjects(candidate)) return candidate;
    }
    return engine::Vec3(0);
}

bool Noise::isNoOtherObjects(const engine::Vec3& position) {
    const auto found = engine::Physics::overlapSphere(position, radius, engine::kAllLayers, engine::QueryTriggers::Collide);
    if (!found.empty()) {
        engine::Debug::log("not founded " + std::to_string(found.size()) + "   pos: " + formatPosition(position));
        return false;
    }
    engine::Debug::log("founded.");
    return true;
}

}  // namespace game
