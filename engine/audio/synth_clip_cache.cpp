#include "engine/audio/synth_clip_cache.hpp"

#include "engine/audio/sound_synth.hpp"
#include "engine/audio/wav_file.hpp"
#include "engine/core/debug.hpp"

namespace engine {

std::shared_ptr<const AudioClip> SynthClipCache::get(const std::string& name) {
    auto& slot = clips_[name];
    if (!slot) slot = readBaked(name);
    if (!slot) slot = SoundSynth::make(name);
    return slot;
}

std::shared_ptr<const AudioClip> SynthClipCache::readBaked(const std::string& name) const {
    // Only the synth's own names become file names: a name from a level file
    // must not lead the read anywhere else.
    if (bakedFolder_.empty() || !SoundSynth::knows(name)) return nullptr;
    const auto path = bakedFolder_ + "/" + name + ".wav";
    auto baked = WavFile::read(path, SoundSynth::kSampleRate);
    switch (baked.status) {
        case WavFile::Status::Read:
            return AudioClip::fromSamples(name, std::move(baked.samples), SoundSynth::kSampleRate, 1);
        case WavFile::Status::Missing:
            // Most sounds are quick to make and never baked.
            return nullptr;
        case WavFile::Status::Damaged:
            Debug::log("baked sound " + path + ": " + baked.problem + "; making it by code");
            return nullptr;
    }
    return nullptr;
}

}  // namespace engine
