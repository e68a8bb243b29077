// The backend without a device: it keeps every voice's state and plays it on
// the engine's clock, so headless runs and tests see sounds start and end.
//
// The clock: a voice moves through its clip at `pitch` clip seconds per second
// of the frame's game time (TimeState::time, which stands still at time scale
// 0), or of the frame's real time for ignoreTimeScale voices. A voice started
// during a frame counts from that frame's time, so a one-shot clip of length L
// stops being played at the first frame whose time is L / pitch past it;
// pitch changes count from the frame they are made in. A looping voice plays
// until stopped. Without an engine the clock stands at 0.
#pragma once

#include <memory_resource>
#include <optional>
#include <unordered_map>
#include <vector>

#include "engine/audio/audio_backend.hpp"

namespace engine {

class NullAudioBackend final : public AudioBackend {
public:
    // What a voice is playing, as tests look at it.
    struct Voice {
        VoiceId id = 0;
        AudioPlayback playback;
        double time = 0;  // seconds into the clip
        // What reaches the listener: volume x group gain x the fall with distance.
        float heardGain = 0;
    };

    void play(VoiceId voice, const AudioPlayback& playback) override;
    void update(VoiceId voice, const AudioPlayback& playback) override;
    void stop(VoiceId voice) override;
    void stopAll() override;
    bool isPlaying(VoiceId voice) const override;
    double time(VoiceId voice) const override;
    void advance() override;
    void move(VoiceId voice, const Vec3& position) override;

    // The voice if it is playing now.
    std::optional<Voice> voice(VoiceId voice) const;
    // Every voice playing now, by id.
    std::vector<Voice> playing() const;

private:
    struct State {
        AudioPlayback playback;
        double position = 0;  // clip seconds (unwrapped) at the stamp
        double stamp = 0;     // the clock the position was taken at
    };
    static double clockFor(const AudioPlayback& p);
    static double positionOf(const State& s);
    static bool finished(const State& s);
    Voice describe(VoiceId id, const State& s) const;

    // Entries come from a pool that keeps what stopped voices gave back: a
    // voice per sound source comes and goes with its object, and a steady
    // game then plays its sounds without the heap.
    std::pmr::unsynchronized_pool_resource voiceMemory_;
    std::pmr::unordered_map<VoiceId, State> voices_{&voiceMemory_};
};

}  // namespace engine
