/*
 * Plays a heartbeat clip whose rate and volume follow the distance to the nearest object with the
 * threat tag. start makes the voice and launches the beat routine, which each round measures that
 * distance, plays one beat and waits for the next. With nothing in range it just looks again after
 * a short pause.
 */
#include "game/fpkit/heartbeat.hpp"

#include <algorithm>
#include <cmath>

#include "engine/audio/sound_synth.hpp"
#include "engine/core/debug.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/scene.hpp"

namespace game {

namespace {
// How often a quiet heart looks again for something coming.
constexpr double kListenAgain = 0.25;
}  // namespace

// 1 at nearDistance or closer, 0 from farDistance on, linear between: with near 2 and far 10, a
// distance of 4 gives 6 / 8 = 0.75. When far is not above near, it returns before the division.
float Heartbeat::closeness(float distance) const {
    if (!std::isfinite(distance) || distance >= farDistance) return 0;
    if (farDistance <= nearDistance || distance <= nearDistance) return 1;
    return (farDistance - distance) / (farDistance - nearDistance);
}

// Exactly at farDistance the heart still beats at restingRate; beyond it, 0 means no beat.
float Heartbeat::beatsPerMinute(float distance) const {
    if (!std::isfinite(distance) || distance > farDistance) return 0;
    return restingRate + (racingRate - restingRate) * closeness(distance);
}

float Heartbeat::volumeAt(float distance) const {
    if (!std::isfinite(distance) || distance > farDistance) return 0;
    return std::clamp(quietVolume + (loudVolume - quietVolume) * closeness(distance), 0.0f, 1.0f);
}

std::optional<float> Heartbeat::nearestThreat() const {
    const engine::Vec3 here = transform().position();
    std::optional<float> best;
    gameObject().scene().forEachGameObjectWithTag(threatTag, [&](const engine::GameObject& o) {
        const float d = glm::length(o.transform().position() - here);
        if (!best || d < *best) best = d;
    });
    return best;
}

void Heartbeat::start() {
    engine::GameObject& o = gameObject().scene().createObject("HeartbeatVoice", &transform());
    auto& voice = o.addComponent<engine::AudioSource>();
    voice.playWhenEnabled = false;
    voice.set2D(true);  // inside the player's own chest
    voice.setClip(engine::SoundSynth::byName("heartbeat"));
    voice_ = engine::Handle<engine::AudioSource>(voice);
    // Written as negations so that NaN is refused too.
    if (!(restingRate > 0) || !(racingRate > 0)) {
        engine::Debug::log("Heartbeat on " + gameObject().path() + ": rates must be above 0; the heart stays quiet");
        return;
    }
    startRoutine(beat());
}

engine::Routine Heartbeat::beat() {
    while (true) {
        const std::optional<float> distance = nearestThreat();
        const float rate = distance ? beatsPerMinute(*distance) : 0;
        // Fetched anew each round, since the source may have gone during the wait.
        engine::AudioSource* voice = voice_.get();
        if (rate <= 0 || !voice) {
            co_await engine::wait(kListenAgain);
            continue;
        }
        voice->setVolume(volumeAt(*distance));
        voice->play();
        // At 120 beats a minute this waits 0.5 s; a threat coming closer meanwhile counts only
        // from the next beat.
        co_await engine::wait(60.0 / rate);
    }
}

}  // namespace game
