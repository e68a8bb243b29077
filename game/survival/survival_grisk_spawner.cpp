#include "game/survival/survival_grisk_spawner.hpp"

#include <sstream>
#include <utility>

#include "engine/core/debug.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/random.hpp"
#include "game/shell/random_helper.hpp"

namespace game {

namespace {

std::string number(float v) {
    std::ostringstream s;
    s << v;
    return s.str();
}

}  // namespace

void SurvivalGriskSpawner::start() {
    engine::Debug::log("spawn grisk start");
    INSTANCE = engine::Handle<SurvivalGriskSpawner>(this);
    startRoutine(makeNoise());
}

bool SurvivalGriskSpawner::appearIn(double seconds) {
    if (!pausing_ || !isActiveAndEnabled()) return false;
    // The cycle starts afresh with the pause it is given; nothing of the one
    // stopped was out.
    stopAllRoutines();
    pausing_ = false;
    nextPause_ = seconds;
    startRoutine(makeNoise());
    return true;
}

engine::Vec3 SurvivalGriskSpawner::getGriskPossiblePosition() const {
    const SurvivalPlayer* p = player.get();
    const engine::Vec3 at = p ? p->transform().position() : engine::Vec3(0);
    // The x offset is drawn before the z offset, each with its own draws.
    const auto offset = [this] {
        return RandomHelper::nextBool() ? -1.0f : engine::Random::range(griskMinSpawnRadius, griskMaxSpawnRadius);
    };
    const float x = offset();
    const float z = offset();
    return {at.x + x, 0, at.z + z};
}

// One cycle per pass of the loop: each pass is what a fresh cycle would do,
// so exactly one runs at a time. The cycle ends for good once the player or
// the Grisk is gone (the Grisk's object goes when it has killed the player).
engine::Routine SurvivalGriskSpawner::makeNoise() {
    while (true) {
        if (!player.get() || !grisk.get()) co_return;
        const float lo = static_cast<float>(minGriskSpawnDelay) / player.get()->getCollectedItemsMultiplier();
        const float hi = static_cast<float>(maxGriskSpawnDelay) / player.get()->getCollectedItemsMultiplier();
        float pause = engine::Random::range(lo, hi);
        if (nextPause_ >= 0) pause = static_cast<float>(std::exchange(nextPause_, -1));
        engine::Debug::log("spawn grisk, after " + number(pause) + " min " + number(lo) + " max " + number(hi));
        pausing_ = true;
        co_await engine::waitRealtime(pause);
        pausing_ = false;

        Grisk* g = grisk.get();
        const SurvivalPlayer* p = player.get();
        if (!g || !p) co_return;
        const engine::Vec3 spot = getGriskPossiblePosition();
        const engine::Vec3 at = p->transform().position();
        if (glm::distance(spot, at) > griskMinSpawnRadius) {
            g->setVisible(true);
            g->transform().setPosition(spot - engine::Vec3(0, 1, 0));
            griskTestPos = g->transform().position();
            g->transform().lookAt(at - engine::Vec3(0, 0.5f, 0));
            if (auto* agent = g->griskAgent.get()) agent->setDestination(at);
        }

        const int lifetime = engine::Random::range(griskMinLifetime, griskMaxLifetime);
        engine::Debug::log("remove grisk, after " + std::to_string(lifetime));
        co_await engine::waitRealtime(lifetime);
        engine::Debug::log("passed " + number(pause));

        while (true) {
            g = grisk.get();
            if (!g) co_return;
            if (!g->userSeeGrisk) break;
            co_await engine::wait(checkGriskVisibleToUserDelay);
        }
        g->setVisible(false);
    }
}

}  // namespace game
