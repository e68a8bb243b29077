// The synthesized clips one engine has asked for, each made once and shared
// after, so every source of a sound plays the same samples and a scene load
// does not make them again. The AudioSystem owns one; it goes with its engine.
//
// The sounds that are slow to make are baked by the build into a folder of
// <name>.wav files; once told that folder, the cache reads a clip from its
// file and makes it by code only when there is no such file, or when the
// file is not what the synth would make (one debug line then).
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "engine/audio/audio_clip.hpp"

namespace engine {

class SynthClipCache {
public:
    // The clip of that name, the first time it is asked for: from its baked
    // file if there is a good one, else SoundSynth::make(name).
    std::shared_ptr<const AudioClip> get(const std::string& name);
    size_t size() const { return clips_.size(); }
    // Forgets the clips (memory is short): those playing live on with their
    // sources, the rest are read or made again when next asked for.
    void clear() { clips_.clear(); }

    // The content folder of the baked sounds ("sounds"); empty (the default) makes every clip by
    // code. Clips already made stay as they are, so the host sets it at start.
    void setBakedFolder(std::string folder) { bakedFolder_ = std::move(folder); }

private:
    std::shared_ptr<const AudioClip> readBaked(const std::string& name) const;

    std::string bakedFolder_;
    std::map<std::string, std::shared_ptr<const AudioClip>> clips_;
};

}  // namespace engine
