// Hitches at scene changes: the CPU time of loading the shooter (`load 3`:
// building the scene and running its first frame, where the navmesh comes in),
// the wall time of the driver program's cold start into the main menu, the
// game's content read from disk for the first time, and what each sound costs
// a scene that first asks for it: made by the synth, or read from its baked file.
//
// GRISK_SIM_PATH=PROGRAM times another build's grisk-sim for the cold start,
// so two builds can be run in turn on the same machine.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "app/sim_driver.hpp"
#include "engine/audio/sound_synth.hpp"
#include "engine/audio/synth_clip_cache.hpp"
#include "engine/audio/wav_file.hpp"
#include "scenes/game.hpp"
#include "scenes/game_content.hpp"

extern char** environ;

namespace {

void BM_LoadShooter(benchmark::State& state) {
    const auto dir = std::filesystem::temp_directory_path() / "grisk-bench-scene-load";
    std::filesystem::remove_all(dir);
    std::ostringstream out, err;
    {
        app::SimDriver sim({scenes::gameDefinition(), dir, 1, false}, out);
        std::istringstream warm("load 0\n");  // the content read once, as the game has at its start
        sim.run(warm, err);
        for (auto _ : state) {
            std::istringstream load("load 3\n");
            sim.run(load, err);
            state.PauseTiming();
            std::istringstream back("load 0\n");  // each load of 3 comes from the menu, as a player's does
            sim.run(back, err);
            state.ResumeTiming();
        }
    }
    std::filesystem::remove_all(dir);
}

// The whole program: start, open the data directory, build the menu, draw its
// first frame, exit. Wall time, as the player waits it.
void BM_MenuColdStart(benchmark::State& state) {
    const char* other = std::getenv("GRISK_SIM_PATH");
    const std::string program = other && *other ? other : GRISK_SIM_PATH;
    const auto dir = std::filesystem::temp_directory_path() / "grisk-bench-cold-start";
    const auto script = dir / "start.sim";
    for (auto _ : state) {
        state.PauseTiming();
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        std::ofstream(script) << "frames 1\n";
        const std::string data = dir.string(), file = script.string();
        char* argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>("--data"), const_cast<char*>(data.c_str()),
                        const_cast<char*>(file.c_str()), nullptr};
        posix_spawn_file_actions_t quiet;
        posix_spawn_file_actions_init(&quiet);
        posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&quiet, 2, "/dev/null", O_WRONLY, 0);
        state.ResumeTiming();
        pid_t pid = 0;
        int status = 0;
        if (posix_spawn(&pid, program.c_str(), &quiet, nullptr, argv, environ) != 0 || waitpid(pid, &status, 0) != pid ||
            !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("grisk-sim did not start and exit cleanly");
        }
        state.PauseTiming();
        posix_spawn_file_actions_destroy(&quiet);
        state.ResumeTiming();
    }
    std::filesystem::remove_all(dir);
}

// Each sound by its index in SoundSynth::names(), as a scene's first ask gets it.
void BM_MakeSound(benchmark::State& state) {
    const std::string& name = engine::SoundSynth::names().at(static_cast<size_t>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(engine::SoundSynth::make(name));
    state.SetLabel(name);
}

// The same through a cache pointed at the build's baked sounds; a sound that
// is not baked is made, so this is what the game pays for each.
void BM_ReadBakedSound(benchmark::State& state) {
    const std::string& name = engine::SoundSynth::names().at(static_cast<size_t>(state.range(0)));
    const std::string folder = "sounds";
    for (auto _ : state) {
        engine::SynthClipCache cache;
        cache.setBakedFolder(folder);
        benchmark::DoNotOptimize(cache.get(name));
    }
    const bool baked = engine::WavFile::read(folder + "/" + name + ".wav", engine::SoundSynth::kSampleRate).status ==
                       engine::WavFile::Status::Read;
    state.SetLabel(name + (baked ? " (baked)" : " (made)"));
}

}  // namespace

BENCHMARK(BM_MakeSound)->Unit(benchmark::kMillisecond)->DenseRange(0, 18);
BENCHMARK(BM_ReadBakedSound)->Unit(benchmark::kMillisecond)->DenseRange(0, 18);
BENCHMARK(BM_LoadShooter)->Unit(benchmark::kMillisecond)->Iterations(30);
BENCHMARK(BM_MenuColdStart)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);
BENCHMARK_MAIN();
