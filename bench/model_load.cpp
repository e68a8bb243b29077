// What reading the generated models costs the first load of a scene that
// uses them (later loads find them in the engine's model cache): the skinned
// Grisk alone, and every model of the game.
#include <benchmark/benchmark.h>

#include "engine/core/content.hpp"
#include "engine/render/gltf_model.hpp"

namespace {

void BM_ReadGrisk(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(engine::readGltf("models/grisk.glb"));
}
BENCHMARK(BM_ReadGrisk)->Unit(benchmark::kMillisecond);

void BM_ReadEveryModel(benchmark::State& state) {
    for (auto _ : state)
        for (const auto& name : engine::Content::list("models", ".glb"))
            benchmark::DoNotOptimize(engine::readGltf(name));
}
BENCHMARK(BM_ReadEveryModel)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
