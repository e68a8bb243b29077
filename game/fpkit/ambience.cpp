/*
 * Keeps looping sounds playing through a pause at a lower level. Ambience sets up a source whose
 * volume is the product of its clamped setting, a fade-in share and a duck share. PauseDuck
 * applies the same duckStep to a source already on its object, scaling the volume read in start().
 */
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
    // With no fade-in the share starts at 1, so update() never divides by a zero fadeIn.
    faded_ = fadeIn > 0 ? 0.0f : 1.0f;
    duck_ = engine::Time::timeScale() > 0 ? 1.0f : kPausedShare;
    source_ = engine::Handle<engine::AudioSource>(*s);
    // Set before play() so the first sound is already at the faded and ducked volume.
    apply();
    s->play();
}

// Moves linearly, crossing the 0.75 between full and paused in kDuckSeconds: a 0.1 s frame moves
// it 0.1875, from 1 to 0.8125. The min and max land it exactly on the target, so the callers'
// equality tests can end the volume writes.
float Ambience::duckStep(float duck, float dt) {
    const float to = engine::Time::timeScale() > 0 ? 1.0f : kPausedShare;
    const float step = (1 - kPausedShare) * dt / kDuckSeconds;
    return to > duck ? std::min(to, duck + step) : std::max(to, duck - step);
}

void Ambience::update() {
    if (!source_.get()) return;
    const float duck = duckStep(duck_, static_cast<float>(engine::Time::unscaledDeltaTime()));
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

void PauseDuck::start() {
    auto* s = gameObject().getComponent<engine::AudioSource>();
    if (!s) {
        engine::Debug::log("PauseDuck on " + gameObject().path() + ": no audio source");
        return;
    }
    source_ = engine::Handle<engine::AudioSource>(*s);
    volume_ = s->volume();
    s->setIgnoreTimeScale(true);
}

void PauseDuck::update() {
    engine::AudioSource* s = source_.get();
    if (!s) return;
    const float duck = Ambience::duckStep(duck_, static_cast<float>(engine::Time::unscaledDeltaTime()));
    if (duck == duck_) return;
    duck_ = duck;
    s->setVolume(volume_ * duck_);
}

}  // namespace game
