// Plays sources' sounds on the sound device through OpenAL. Without a device
// the game gets a NullAudioBackend instead and runs silent.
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
    [[nodiscard]] static std::unique_ptr<OpenAlBackend> createOffline(int sampleRate);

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

    // Silences everything while the app is in the background; the game clock
    // is not touched (the app stops running frames itself).
    void pauseAll();
    void resumeAll();

    // Whether the device is still sounding the voice; it may lag the game
    // clock by a buffer's worth.
    bool audible(VoiceId voice) const;
    // The next `frames` mono samples of an offline backend; empty otherwise.
    std::vector<float> render(int frames);

    // The mono 16-bit samples a clip is played from: its own, mixed down, or
    // for a clip known by length only, the synthesized sound of its name
    // fitted to that length, else silence of that length.
    static std::vector<int16_t> pcmFor(const AudioClip& clip, int& sampleRate);

private:
    struct Device;
    struct Voice {
        unsigned source = 0;
        AudioPlayback playback;
        bool held = false;  // paused by us: the app is away or game time stands still
    };

    explicit OpenAlBackend(std::unique_ptr<Device> device);
    void bind() const;
    unsigned bufferFor(const std::shared_ptr<const AudioClip>& clip);
    void apply(Voice& v);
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
