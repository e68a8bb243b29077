// The synthesized clips one engine has asked for, each made once and shared
// after, so every source of a sound plays the same samples and a scene load
// does not make them again. The AudioSystem owns one; it goes with its engine.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "engine/audio/audio_clip.hpp"

namespace engine {

class SynthClipCache {
public:
    // SoundSynth::make(name), the first time it is asked for.
    std::shared_ptr<const AudioClip> get(const std::string& name);
    size_t size() const { return clips_.size(); }

private:
    std::map<std::string, std::shared_ptr<const AudioClip>> clips_;
};

}  // namespace engine
