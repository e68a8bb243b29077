// Where sources' sound goes: a device (OpenAL, later) or NullAudioBackend for
// headless runs and tests. The backend owns playback state, since only the
// device knows when a sound has finished; sources ask it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "engine/audio/audio_clip.hpp"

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
};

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

private:
    float gains_[kAudioGroupCount] = {1, 1};
};

}  // namespace engine
