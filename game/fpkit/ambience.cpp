#include "game/fpkit/ambience.hpp"

#include <algorithm>

#include "engine/audio/sound_synth.hpp"
#include "engine/core/debug.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/time.hpp"

namespace game {

void Ambience::start() {
    if (!engine::SoundSynth::knows(clip)) {
        engine::Debug::log("Ambience on " + gameObject().path() + ": no sound named '" + clip + "'");
        return;
    }
    auto* s = gameObject().getComponent<engine::AudioSource>();
    if (!s) s = &gameObject().addComponent<engine::AudioSource>();
    s->playWhenEnabled = true;  // back on when the object is shown again
    s->set2D(true);
    s->setLoop(true);
    s->setIgnoreTimeScale(true);
    s->setGroup(group);
    s->setClip(engine::SoundSynth::byName(clip));
    faded_ = fadeIn > 0 ? 0.0f : 1.0f;
    duck_ = engine::Time::timeScale() > 0 ? 1.0f : kPausedShare;
    source_ = engine::Handle<engine::AudioSource>(*s);
    apply();
    s->play();
}

void Ambience::update() {
    if (!source_.get()) return;
    const auto dt = static_cast<float>(engine::Time::unscaledDeltaTime());
    const float duckTo = engine::Time::timeScale() > 0 ? 1.0f : kPausedShare;
    const float duckStep = (1 - kPausedShare) * dt / kDuckSeconds;
    const float duck = duckTo > duck_ ? std::min(duckTo, duck_ + duckStep) : std::max(duckTo, duck_ - duckStep);
    // The fade-in is on game time: a scene that opens paused starts it when play does.
    const float faded = faded_ >= 1 ? 1.0f
                                    : std::min(1.0f, faded_ + static_cast<float>(engine::Time::deltaTime()) / fadeIn);
    if (duck == duck_ && faded == faded_) return;
    duck_ = duck;
    faded_ = faded;
    apply();
}

void Ambience::apply() {
    if (engine::AudioSource* s = source_.get()) s->setVolume(std::clamp(volume, 0.0f, 1.0f) * faded_ * duck_);
}

}  // namespace game
