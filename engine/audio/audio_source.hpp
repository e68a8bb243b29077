// Plays a clip from an object: volume, pitch and looping, started by play()
// or whenever the source becomes enabled (playWhenEnabled). It sounds from its
// object's place in the world, fading with the distance to the listener,
// unless it is 2D (UI, music), which plays at the listener. Disabling the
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

    // 2D: heard the same wherever the listener is (UI, music).
    bool is2D() const { return !settings_.spatial; }
    void set2D(bool flat);
    // A 2D sound that still rings in the room the listener is in: the
    // player's own gun and steps, heard centred. World sounds always ring.
    bool echoes() const { return settings_.echoes; }
    void setEchoes(bool echoes);
    // 0..1, how much of a wall stands between this sound and the listener
    // (0 for a 2D one); the AudioSystem tests for walls and sets it.
    float occlusion() const { return settings_.occlusion; }
    void setOcclusion(float amount);
    // Whether this is a world sound playing now (the kind a wall can hide).
    bool playsInWorld(const AudioBackend& backend) const { return settings_.spatial && backend.isPlaying(voice_); }
    // Where the sound comes from now.
    Vec3 worldPosition() const;
    // Metres. Within the reference distance the source plays at its volume;
    // beyond, the gain falls as reference / distance down to that at the max
    // distance. Positive numbers only (others ignored with a debug line); a
    // max below the reference is taken as the reference.
    float referenceDistance() const { return settings_.referenceDistance; }
    void setReferenceDistance(float metres);
    float maxDistance() const { return settings_.maxDistance; }
    void setMaxDistance(float metres);

    // The share of the volume the listener gets from here, as the mix hears it.
    float heardGain() const;

    // How this source's voice is named to the backend (tests look it up there).
    VoiceId voiceId() const { return voice_; }

    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;

    // Where the world sound is now; the AudioSystem calls it once a frame.
    void followObject(AudioBackend& backend);

private:
    void pushSettings();

    AudioPlayback settings_;
    VoiceId voice_;
};

}  // namespace engine
