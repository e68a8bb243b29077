#include "engine/audio/synth_clip_cache.hpp"

#include "engine/audio/sound_synth.hpp"

namespace engine {

std::shared_ptr<const AudioClip> SynthClipCache::get(const std::string& name) {
    auto& slot = clips_[name];
    if (!slot) slot = SoundSynth::make(name);
    return slot;
}

}  // namespace engine
