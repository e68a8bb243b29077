#include "game/fpkit/footsteps.hpp"

#include <algorithm>
#include <cmath>

#include "engine/audio/audio_system.hpp"
#include "engine/core/debug.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/time.hpp"

namespace game {

namespace {
// Seconds over which the pace is smoothed: an agent's step-to-step jitter
// must not stop and start the loop.
constexpr float kPaceSmoothing = 0.25f;
// The pitch range the pace may push the steps to.
constexpr float kSlowest = 0.7f, kFastest = 1.6f;

// Only the walkers nearest the ears are heard stepping: a horde of hundreds
// sounds the same with its front few, and the rest cost no voice and no
// following. Each frame ranks the walkers; the next frame plays the chosen.
constexpr size_t kHeard = Footsteps::kHeardWalkers;
struct Ranking {
    int64_t frame = -1;
    struct Entry {
        const Footsteps* walker = nullptr;
        float distance = 0;
    };
    Entry chosen[kHeard], next[kHeard];
    size_t chosenCount = 0, nextCount = 0;
};
Ranking ranking;

// Ranks `walker` at `distance` for the next frame; true if it is heard now.
bool rankAndHeard(const Footsteps* walker, float distance) {
    Ranking& r = ranking;
    if (const int64_t frame = engine::Time::frameCount(); frame != r.frame) {
        std::copy(r.next, r.next + r.nextCount, r.chosen);
        r.chosenCount = r.nextCount;
        r.nextCount = 0;
        r.frame = frame;
    }
    if (r.nextCount < kHeard) {
        r.next[r.nextCount++] = {walker, distance};
    } else {
        auto farthest = std::max_element(r.next, r.next + kHeard,
                                         [](const auto& a, const auto& b) { return a.distance < b.distance; });
        if (distance < farthest->distance) *farthest = {walker, distance};
    }
    return std::any_of(r.chosen, r.chosen + r.chosenCount, [&](const auto& e) { return e.walker == walker; });
}
}  // namespace

void Footsteps::start() {
    source_ = engine::Handle<engine::AudioSource>(gameObject().getComponent<engine::AudioSource>());
    if (auto* s = source_.get()) {
        s->playWhenEnabled = false;
        s->setLoop(true);
    } else {
        engine::Debug::log("Footsteps: no audio source on " + gameObject().path());
    }
    last_ = transform().position();
}

void Footsteps::update() {
    const engine::Vec3 now = transform().position();
    const double dt = engine::Time::deltaTime();
    if (dt <= 0) return;  // paused: neither walking nor standing
    engine::Vec3 step = now - last_;
    step.y = 0;  // falling or climbing is not walking
    last_ = now;
    const float instant = glm::length(step) / static_cast<float>(dt);
    const float k = std::min(1.0f, static_cast<float>(dt) / kPaceSmoothing);
    speed_ += (instant - speed_) * k;
    engine::AudioSource* s = source_.get();
    if (!s) return;
    const bool moving = speed_ >= minSpeed;
    // Only a walker that moves is ranked: the still ones leave their place to those that step.
    bool heard = true;
    if (moving)
        if (auto* audio = engine::AudioSystem::find())
            heard = rankAndHeard(this, glm::distance(now, audio->backend().listener().position));
    const bool walking = moving && heard;
    if (walking && walkSpeed > 0) s->setPitch(std::clamp(speed_ / walkSpeed, kSlowest, kFastest));
    if (walking && !s->isPlaying())
        s->play();
    else if (!walking && s->isPlaying())
        s->stop();
}

}  // namespace game
