// The game's sounds, made by code: seeded generators for every clip the
// scenes use, so no sound files ship and every build sounds the same.
//
// The names are what scenes ask for, so they stay:
//   one-shots  notification, lamp_break, bang, shot, grisk_scream, grisk_death,
//              player_death, heartbeat (one beat: play it at the rate wanted),
//              door_creak, death_sting and win_sting (the end screens' chords)
//   loops      hiss (the "pshpsh" of the noise routine), tv_glitch, electric_hum,
//              electric_buzz (the hum with a crackle: a faulty panel), forest,
//              house (a house's room tone), yard (a night yard: wind, leaves,
//              a creaking branch, a far owl), drone, music (a slow dark loop of
//              16 s), grisk_steps (two footfalls, one 0.8 s walk cycle),
//              grisk_breath
// Each peaks below full scale.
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
