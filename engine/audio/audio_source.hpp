// Plays a clip from an object: volume, pitch and looping, started by play()
// or whenever the source becomes enabled (playWhenEnabled). Disabling the
// source, deactivating its object or destroying it stops the sound. Settings
// are kept between plays and reach a sound already playing at once.
// Playback itself lives in the AudioSystem's backend.
#pragma once

#include <memory>

#include "engine/audio/audio_backend.hpp"
#include "engine/core/component.hpp"

namespace engine {

class AudioSource : public Component {
public:
    static constexpr float kMaxPitch = 3.0f;

    AudioSource();

    // Plays the clip from the start each time the source becomes enabled and
    // active, the first time included.
    bool playWhenEnabled = true;

    const std::shared_ptr<const AudioClip>& clip() const { return settings_.clip; }
    // A new clip stops the one playing.
    void setClip(std::shared_ptr<const AudioClip> clip);
    // 0..1; other values are clamped, non-numbers ignored, with a debug line.
    float volume() const { return settings_.volume; }
    void setVolume(float volume);
    // Above 0 and at most kMaxPitch (clamped); others ignored with a debug line.
    float pitch() const { return settings_.pitch; }
    void setPitch(float pitch);
    bool loop() const { return settings_.loop; }
    void setLoop(bool loop);
    // Plays on real time, through time scale 0 (sounds of the pause menu).
    bool ignoreTimeScale() const { return settings_.ignoreTimeScale; }
    void setIgnoreTimeScale(bool ignore);

    // Which of the mixer's gains applies: effects unless told (music).
    AudioGroup group() const { return settings_.group; }
    void setGroup(AudioGroup group);

    // From the start of the clip, even when already playing. Needs a clip, an
    // enabled source on an active object and an installed AudioSystem; without
    // them nothing plays and a debug line says why.
    void play();
    void stop();
    bool isPlaying() const;
    // Seconds into the clip; 0 when not playing.
    double time() const;

    // How this source's voice is named to the backend (tests look it up there).
    VoiceId voiceId() const { return voice_; }

    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;

private:
    void pushSettings();

    AudioPlayback settings_;
    VoiceId voice_;
};

}  // namespace engine
