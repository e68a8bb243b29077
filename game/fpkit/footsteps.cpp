#include "game/fpkit/footsteps.hpp"

#include <algorithm>
#include <cmath>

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
    const bool walking = speed_ >= minSpeed;
    if (walking && walkSpeed > 0) s->setPitch(std::clamp(speed_ / walkSpeed, kSlowest, kFastest));
    if (walking && !s->isPlaying())
        s->play();
    else if (!walking && s->isPlaying())
        s->stop();
}

}  // namespace game
