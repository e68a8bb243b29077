// The whole frame of the shooter scene, headless, at waves 1, 10, 30 and 60,
// with the player firing the machine gun without pause: fixed steps, crowd,
// physics, routines, tweens and visibility together.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <sstream>

#include "app/sim_driver.hpp"
#include "scenes/game.hpp"
#include "game/shooter/bullet.hpp"
#include "game/shooter/grisk_spawner.hpp"
#include "game/shooter/shooter_grisk.hpp"
#include "game/shooter/shooter_player.hpp"
#include "game/shooter/weapon.hpp"

namespace {

void BM_ShooterFrame(benchmark::State& state) {
    const int wave = static_cast<int>(state.range(0));
    const auto dir = std::filesystem::temp_directory_path() / ("grisk-bench-" + std::to_string(wave));
    std::filesystem::remove_all(dir);
    std::ostringstream out, err;
    {
        app::SimDriver sim({scenes::gameDefinition(), dir, 1, false}, out);
        std::istringstream setup("set-pref pref_current_weapon int 4\nload 3\n");
        sim.run(setup, err);
        game::GriskSpawner::get()->currentWave = wave;
        std::istringstream spawn("wait 6.1\ndown FireButton\n");
        sim.run(spawn, err);
        game::ShooterPlayer::get()->healthCount = 1'000'000'000;  // the bench measures frames, not survival
        auto* weapon = game::Weapon::get();
        weapon->weaponReloadManager->allBulletsCount = 1'000'000;
        engine::Scene& scene = sim.engine().scene();
        for (auto _ : state) sim.runFrames(1);
        size_t grisks = 0;
        for (auto* g : scene.findObjectsOfType<game::ShooterGrisk>()) grisks += g->griskDied ? 0 : 1;
        state.counters["grisks_spawned"] = 2 * wave + 8;
        state.counters["grisks_left"] = static_cast<double>(grisks);
        state.counters["bullets_alive"] = static_cast<double>(scene.findObjectsOfType<game::Bullet>().size());
        state.counters["objects"] = static_cast<double>(scene.objectCount());
    }
    std::filesystem::remove_all(dir);
}

}  // namespace

BENCHMARK(BM_ShooterFrame)->Arg(1)->Arg(10)->Arg(30)->Arg(60)->Unit(benchmark::kMillisecond)->Iterations(300);
BENCHMARK_MAIN();
