// The whole frame of the survival scene, headless, in a steady stretch of
// play: the opening is over, the bot walks the yard to the items and the
// Grisk comes and goes (fixed steps, the crowd agent, physics, reach checks,
// routines and visibility together).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <sstream>

#include "app/sim_driver.hpp"
#include "frame_stats.hpp"
#include "scenes/game.hpp"

namespace {

constexpr int kMeasuredFrames = 1800;  // half a minute of play

void BM_SurvivalFrame(benchmark::State& state) {
    const auto dir = std::filesystem::temp_directory_path() / "grisk-bench-survival";
    std::filesystem::remove_all(dir);
    std::ostringstream out, err;
    {
        app::SimDriver sim({scenes::gameDefinition(), dir, 1, false}, out);
        // Past the opening, with the bot at work.
        std::istringstream setup("load 2\nbot survival\nwait 9\n");
        sim.run(setup, err);
        bench_support::FrameTimes times(kMeasuredFrames);
        for (auto _ : state) times.time([&] { sim.runFrames(1); });
        times.report(state);
        state.counters["objects"] = static_cast<double>(sim.engine().scene().objectCount());
    }
    std::filesystem::remove_all(dir);
}

}  // namespace

BENCHMARK(BM_SurvivalFrame)->Unit(benchmark::kMillisecond)->Iterations(kMeasuredFrames);
BENCHMARK_MAIN();
