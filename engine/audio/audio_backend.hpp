// Where sources' sound goes: a device (OpenAL) or NullAudioBackend for
// headless runs and tests. The backend owns playback state, since only the
// device knows when a sound has finished; sources ask it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "engine/audio/audio_clip.hpp"
#include "engine/audio/reverb_preset.hpp"
#include "engine/core/math.hpp"

namespace engine {

// One source's voice, as AudioSource names it to the backend. 0 names none.
using VoiceId = uint64_t;

// The mixer's groups: each has its own gain, which multiplies its voices' volumes.
enum class AudioGroup : uint8_t { Music, Effects };
inline constexpr size_t kAudioGroupCount = 2;

// What a source asks a voice to play.
struct AudioPlayback {
    std::shared_ptr<const AudioClip> clip;
    float volume = 1;              // 0..1
    float pitch = 1;               // > 0; also the playback speed
    bool loop = false;
    bool ignoreTimeScale = false;  // runs on real time (sounds of the pause menu)
    AudioGroup group = AudioGroup::Effects;

    // In the world by default: at `position`, fading with distance from the
    // listener. A 2D voice (the UI, music, the player's own heart) plays at
    // the listener whatever its position.
    bool spatial = true;
    Vec3 position{0, 0, 0};
    // Metres: inside the reference distance a voice plays at its volume; past
    // it the gain falls as reference / distance; past the max it falls no further.
    float referenceDistance = 1;
    float maxDistance = 60;
    // A 2D voice that still rings in the room (the player's own gun and
    // steps); world voices always do, music and beds never.
    bool echoes = false;
    // 0..1: how much of a wall stands between the voice and the listener; a
    // walled-off voice is quieter and duller.
    float occlusion = 0;
};

// The ears of the mix: where they are and which way they face (the active camera).
struct AudioListenerPose {
    Vec3 position{0, 0, 0};
    Vec3 forward{0, 0, 1};
    Vec3 up{0, 1, 0};
};

// The share of a voice's volume that reaches the listener from `distance`
// metres: the inverse-distance-clamped model the device mixes by, so a
// backend without a device can tell what would be heard.
float distanceGain(float distance, float referenceDistance, float maxDistance);
// The same for a playback heard by a listener: 1 for a 2D voice.
float distanceGain(const AudioPlayback& playback, const AudioListenerPose& listener);
// What a wall takes off a voice's gain, and off its highs (the rest of the
// gain above about 5 kHz), at full occlusion; the share is linear between.
inline constexpr float kOcclusionGain = 0.5f;    // -6 dB
inline constexpr float kOcclusionGainHf = 0.2f;  // a further -14 dB in the highs
float occlusionGain(float occlusion);

class AudioBackend {
public:
    virtual ~AudioBackend() = default;

    // Starts the voice at the beginning of the clip, replacing what it played.
    virtual void play(VoiceId voice, const AudioPlayback& playback) = 0;
    // New settings for a playing voice; it keeps its place in the clip.
    virtual void update(VoiceId voice, const AudioPlayback& playback) = 0;
    virtual void stop(VoiceId voice) = 0;
    virtual void stopAll() = 0;
    virtual bool isPlaying(VoiceId voice) const = 0;
    // Seconds into the clip; 0 when not playing.
    virtual double time(VoiceId voice) const = 0;
    // Once a frame, at the start of the frame: lets go of voices that finished.
    virtual void advance() = 0;

    // 0..1 (clamped), reaching voices already playing: what the device
    // sounds is a voice's volume times its group's gain.
    virtual void setGroupGain(AudioGroup group, float gain);
    float groupGain(AudioGroup group) const { return gains_[static_cast<size_t>(group)]; }

    // A playing voice's place in the world moves (its object moved).
    virtual void move(VoiceId voice, const Vec3& position) = 0;
    virtual void setListener(const AudioListenerPose& pose) { listener_ = pose; }
    const AudioListenerPose& listener() const { return listener_; }

    // The room every spatial voice echoes in; None is dry. A device without
    // effects keeps the setting and plays dry.
    virtual void setReverb(ReverbPreset preset) { reverb_ = preset; }
    ReverbPreset reverb() const { return reverb_; }

private:
    float gains_[kAudioGroupCount] = {1, 1};
    AudioListenerPose listener_;
    ReverbPreset reverb_ = ReverbPreset::None;
};

}  // namespace engine
