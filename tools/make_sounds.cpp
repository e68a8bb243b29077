// Bakes the game's sounds that are slow to make into WAV files at build time,
// so the game reads them at a scene's load instead of making them there. The
// synth stays their only source: each file holds exactly the clip
// SoundSynth::make gives for its name, quantized to 16 bits as the sound
// backend plays it. Files of sounds no longer baked are removed.
//
//   grisk-make-sounds OUT_DIR
#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <system_error>

#include "engine/audio/sound_synth.hpp"
#include "engine/audio/wav_file.hpp"

namespace {

// The clips whose making takes more than about 1 ms, in ms (release build,
// bench_scene_load's BM_MakeSound; BM_ReadBakedSound reads each back from its
// file in 0.02-0.33 ms):
//   drone 18, music 8.4, electric_buzz 5.9, forest 4.6, house 4.5,
//   grisk_scream 4.4, electric_hum 3.6, grisk_breath 2.6, player_death 1.9,
//   tv_glitch 1.8, door_creak 1.6.
// The rest are made at run time: bang 0.84, lamp_break 0.69, grisk_death 0.53,
// grisk_steps 0.51, heartbeat 0.24, notification 0.18, hiss 0.17, shot 0.15.
// The night yard's bed and the two end-screen stings are baked too: seconds
// long, several filters or oscillators a sample, and made while a scene loads.
const std::set<std::string> kBaked = {
    "drone",        "music",        "electric_buzz", "forest",    "house",      "grisk_scream",
    "electric_hum", "grisk_breath", "player_death",  "tv_glitch", "door_creak", "yard",
    "death_sting",  "win_sting",
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: grisk-make-sounds OUT_DIR\n");
        return 2;
    }
    const std::filesystem::path out = argv[1];
    std::error_code ec;
    std::filesystem::create_directories(out, ec);
    if (ec) {
        std::fprintf(stderr, "grisk-make-sounds: cannot make %s: %s\n", out.string().c_str(), ec.message().c_str());
        return 1;
    }
    for (const auto& name : kBaked) {
        if (!engine::SoundSynth::knows(name)) {
            std::fprintf(stderr, "grisk-make-sounds: the synth has no sound named %s\n", name.c_str());
            return 1;
        }
        const auto clip = engine::SoundSynth::make(name);
        const auto file = out / (name + ".wav");
        if (!engine::WavFile::write(file, clip->samples(), clip->sampleRate())) {
            std::fprintf(stderr, "grisk-make-sounds: cannot write %s\n", file.string().c_str());
            return 1;
        }
    }
    // A sound taken off the list must not be read from an old file.
    for (const auto& entry : std::filesystem::directory_iterator(out, ec)) {
        const auto& p = entry.path();
        if (p.extension() == ".wav" && !kBaked.count(p.stem().string())) std::filesystem::remove(p, ec);
    }
    return 0;
}
