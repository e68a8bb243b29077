// The player's sounds, one at a time through the audio source on the player.
// Each call sets the clip and some properties and plays from the start; the
// properties it leaves alone keep what the previous call set.
#pragma once

#include <memory>

#include "engine/audio/audio_clip.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/core/component.hpp"

namespace game {

class SoundPlayer : public engine::Component {
public:
    using Clip = std::shared_ptr<const engine::AudioClip>;
    Clip notification;
    Clip lampBreak;
    Clip safeSCreamerSound;
    float safeSCreamerSoundSpeed = 1;
    Clip forestSound;
    Clip griskScreamSound;
    Clip pshpshSound;

    void start() override;

    void soundNotification();
    void soundLampBreak();
    void soundSafeScreamer();
    void soundForest();
    void soundGriskScream();
    void soundPshPsh();
    void stopSound();

private:
    engine::AudioSource* source();
    // Unset values keep the source's setting from before.
    void playClip(const Clip& clip, const float* volume, const bool* loop, const float* pitch);

    engine::Handle<engine::AudioSource> audioSource;
};

}  // namespace game
