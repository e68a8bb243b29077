// The game's sounds, made by code: seeded generators for every clip the
// scenes use, so no sound files ship and every build sounds the same.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio_clip.hpp"

namespace engine {

class SoundSynth {
public:
    static constexpr int kSampleRate = 22050;

    // The clip of that name, made once and shared after. An unknown name gives
    // a short silence and a debug line.
    static std::shared_ptr<const AudioClip> byName(const std::string& name);
    // A fresh clip from another seed (byName uses a seed of its own per name);
    // null for an unknown name.
    static std::shared_ptr<const AudioClip> generate(const std::string& name, uint32_t seed);

    static bool knows(const std::string& name);
    // Clips meant to be played looping: they join up without a click.
    static bool isLoop(const std::string& name);
    static const std::vector<std::string>& names();
};

}  // namespace engine
