// Plays sources' sounds on the sound device through OpenAL. Without a device
// the game gets a NullAudioBackend instead and runs silent.
//
// The world's voices are placed in OpenAL's space (right-handed, so the
// engine's Z is flipped on the way in) around the listener, fading by the
// inverse-distance-clamped model, through HRTF where the device offers it,
// and echo in the one reverb of the moment (EFX, where the device has it).
// The output passes OpenAL Soft's limiter, so no number of loud voices takes
// the mix past full scale.
//
// Whether a voice is playing, and how far in, follows the same game-time clock
// as NullAudioBackend, so game logic behaves the same with and without a
// device; the device is kept in step with it: game sounds play at pitch times
// the time scale and hold while it is 0.
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/audio/null_audio_backend.hpp"

namespace engine {

class OpenAlBackend final : public AudioBackend {
public:
    // On the default device; when there is none, one warning line on standard
    // error and a NullAudioBackend.
    [[nodiscard]] static std::unique_ptr<AudioBackend> create();
    // Renders into memory instead of a device, as much as render() asks for:
    // for tests and offline tools. Null if OpenAL cannot make one.
    // `channels` 1 (mono) or 2 (stereo, interleaved left, right).
    [[nodiscard]] static std::unique_ptr<OpenAlBackend> createOffline(int sampleRate, int channels = 1);

    ~OpenAlBackend() override;
    OpenAlBackend(const OpenAlBackend&) = delete;
    OpenAlBackend& operator=(const OpenAlBackend&) = delete;

    void play(VoiceId voice, const AudioPlayback& playback) override;
    void update(VoiceId voice, const AudioPlayback& playback) override;
    void stop(VoiceId voice) override;
    void stopAll() override;
    bool isPlaying(VoiceId voice) const override;
    double time(VoiceId voice) const override;
    void advance() override;
    void setGroupGain(AudioGroup group, float gain) override;
    void move(VoiceId voice, const Vec3& position) override;
    void setListener(const AudioListenerPose& pose) override;
    void setReverb(ReverbPreset preset) override;

    // What the device could do when it was opened.
    bool hasReverb() const;
    bool hasHrtf() const;
    // How far the echo has come from the last room to the one set, 0..1.
    float reverbBlend() const;

    // Silences everything while the app is in the background; the game clock
    // is not touched (the app stops running frames itself).
    void pauseAll();
    void resumeAll();

    // Whether the device is still sounding the voice; it may lag the game
    // clock by a buffer's worth.
    bool audible(VoiceId voice) const;
    // The next `frames` frames of an offline backend (frames x channels
    // samples); empty otherwise.
    std::vector<float> render(int frames);

    // The mono 16-bit samples a clip is played from: its own, mixed down, or
    // for a clip known by length only, the synthesized sound of its name
    // fitted to that length, else silence of that length.
    static std::vector<int16_t> pcmFor(const AudioClip& clip, int& sampleRate);

    struct Device;

private:
    struct Voice {
        unsigned source = 0;
        AudioPlayback playback;
        bool held = false;  // paused by us: the app is away or game time stands still
        float muffled = -1;  // the occlusion its filter was set for; -1: not yet
    };

    explicit OpenAlBackend(std::unique_ptr<Device> device);
    void bind() const;
    unsigned bufferFor(const std::shared_ptr<const AudioClip>& clip);
    void apply(Voice& v);
    void place(const Voice& v);
    void release(VoiceId id);

    std::unique_ptr<Device> device_;
    NullAudioBackend clock_;
    std::unordered_map<VoiceId, Voice> voices_;
    std::vector<unsigned> freeSources_;
    struct Buffer {
        std::shared_ptr<const AudioClip> clip;  // kept so the address is not reused
        unsigned buffer = 0;
    };
    std::unordered_map<const AudioClip*, Buffer> buffers_;
    bool appPaused_ = false;
};

}  // namespace engine
