// What reading the generated models costs the first load of a scene that
// uses them (later loads find them in the engine's model cache): the skinned
// Grisk alone, and every model of the game.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "engine/render/gltf_model.hpp"

namespace {

const std::filesystem::path kModels = std::filesystem::path(GRISK_CONTENT_DIR) / "models";

void BM_ReadGrisk(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(engine::readGltf(kModels / "grisk.glb"));
}
BENCHMARK(BM_ReadGrisk)->Unit(benchmark::kMillisecond);

void BM_ReadEveryModel(benchmark::State& state) {
    for (auto _ : state)
        for (const auto& entry : std::filesystem::directory_iterator(kModels))
            benchmark::DoNotOptimize(engine::readGltf(entry.path()));
}
BENCHMARK(BM_ReadEveryModel)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
