/*
 * Works out how far each voice would be into its clip from a banked position, a clock stamp and
 * the pitch, instead of stepping voices frame by frame. play() and update() write these values,
 * positionOf() extends them to the present, and the queries judge the result through finished(). A
 * voice that has run out therefore reads as not playing at once, before advance() erases its
 * entry.
 */
#include "engine/audio/null_audio_backend.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.hpp"

namespace engine {

double NullAudioBackend::clockFor(const AudioPlayback& p) {
    if (!Engine::hasCurrent()) return 0;
    const TimeState& t = Engine::current().timeState();
    return p.ignoreTimeScale ? t.realtime : t.time;
}

// Position 2, stamp 10, clock 13 and pitch 1.5 give 2 + 3 * 1.5 = 6.5. A clock behind the stamp
// counts as no time passed.
double NullAudioBackend::positionOf(const State& s) {
    return s.position + std::max(0.0, clockFor(s.playback) - s.stamp) * s.playback.pitch;
}

// A false result also promises a non-null clip, which update(), time() and describe() rely on.
bool NullAudioBackend::finished(const State& s) {
    if (!s.playback.clip) return true;
    if (s.playback.loop) return false;
    // A little slack: sixtieths of a second do not add up to whole seconds exactly.
    return positionOf(s) >= s.playback.clip->length() - 1e-9;
}

void NullAudioBackend::play(VoiceId voice, const AudioPlayback& playback) {
    voices_[voice] = State{playback, 0.0, clockFor(playback)};
}

void NullAudioBackend::update(VoiceId voice, const AudioPlayback& playback) {
    auto it = voices_.find(voice);
    if (it == voices_.end() || finished(it->second)) return;
    State& s = it->second;
    // Bank the time played at the old settings before the new ones apply,
    // within the clip: a loop turned off finishes its current pass.
    s.position = positionOf(s);
    // A 2 s loop at 7 s banks 1 s; with 7 banked, turning the loop off would end it at once.
    if (s.playback.loop && s.playback.clip->length() > 0) s.position = std::fmod(s.position, s.playback.clip->length());
    s.playback = playback;
    // Read with the new settings, since ignoreTimeScale may have switched the voice to the other
    // clock.
    s.stamp = clockFor(playback);
}

void NullAudioBackend::move(VoiceId voice, const Vec3& position) {
    if (auto it = voices_.find(voice); it != voices_.end()) it->second.playback.position = position;
}

void NullAudioBackend::stop(VoiceId voice) { voices_.erase(voice); }

void NullAudioBackend::stopAll() { voices_.clear(); }

bool NullAudioBackend::isPlaying(VoiceId voice) const {
    auto it = voices_.find(voice);
    return it != voices_.end() && !finished(it->second);
}

double NullAudioBackend::time(VoiceId voice) const {
    auto it = voices_.find(voice);
    if (it == voices_.end() || finished(it->second)) return 0;
    const double length = it->second.playback.clip->length();
    const double p = positionOf(it->second);
    // Wraps loops only: a one-shot that is still playing is short of its length.
    return length > 0 ? std::fmod(p, length) : 0;
}

void NullAudioBackend::advance() {
    std::erase_if(voices_, [](const auto& entry) { return finished(entry.second); });
}

std::optional<NullAudioBackend::Voice> NullAudioBackend::voice(VoiceId id) const {
    if (!isPlaying(id)) return std::nullopt;
    return describe(id, voices_.at(id));
}

NullAudioBackend::Voice NullAudioBackend::describe(VoiceId id, const State& s) const {
    const float heard = s.playback.volume * groupGain(s.playback.group) * distanceGain(s.playback, listener()) *
                        occlusionGain(s.playback.occlusion);
    return Voice{id, s.playback, time(id), heard};
}

std::vector<NullAudioBackend::Voice> NullAudioBackend::playing() const {
    std::vector<Voice> out;
    for (const auto& [id, s] : voices_)
        if (!finished(s)) out.push_back(describe(id, s));
    // The map has no order of its own.
    std::sort(out.begin(), out.end(), [](const Voice& a, const Voice& b) { return a.id < b.id; });
    return out;
}

}  // namespace engine
