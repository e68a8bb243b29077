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

    // The clip of that name, made once per engine and shared after: from the
    // running engine's AudioSystem (installed if it has none). With no engine
    // running, a fresh one each time.
    static std::shared_ptr<const AudioClip> byName(const std::string& name);
    // A fresh clip from the seed of its name, the same every time. An unknown
    // name gives a short silence and a debug line.
    static std::shared_ptr<const AudioClip> make(const std::string& name);
    // A fresh clip from another seed; null for an unknown name.
    static std::shared_ptr<const AudioClip> generate(const std::string& name, uint32_t seed);

    static bool knows(const std::string& name);
    // Clips meant to be played looping: they join up without a click.
    static bool isLoop(const std::string& name);
    static const std::vector<std::string>& names();
};

}  // namespace engine
