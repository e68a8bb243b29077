/*
 * Plays one looping clip and raises its volume from silence frame by frame. source_ is set only
 * once start has the clip playing, so after an unknown clip name update does nothing.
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
    s->setGroup(group);
    s->setClip(engine::SoundSynth::byName(clip));
    // Without a fade this starts at 1, so update returns before it would divide by fadeIn.
    faded_ = fadeIn > 0 ? 0.0f : 1.0f;
    s->setVolume(volume * faded_);
    s->play();
    source_ = engine::Handle<engine::AudioSource>(*s);
}

void Ambience::update() {
    engine::AudioSource* s = source_.get();
    if (!s || faded_ >= 1) return;
    // With fadeIn 2, a frame of 0.1 s adds 0.05.
    faded_ = std::min(1.0f, faded_ + static_cast<float>(engine::Time::deltaTime()) / fadeIn);
    s->setVolume(std::clamp(volume, 0.0f, 1.0f) * faded_);
}

}  // namespace game
