// The whole frame of the shooter scene, headless, in its steady state: the
// wave's Grisks have crossed the arena and crowd around the player, who fires
// the machine gun without pause (fixed steps, crowd, physics, routines, tweens
// and visibility together). The argument is the wave, set on the spawner
// before its first wave spawns, so wave N has the count and health the game
// gives wave N. The five seconds in which the last of them close up round
// the player are timed apart (arrival_median_ms, arrival_p99_ms).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <sstream>

#include "app/sim_driver.hpp"
#include "frame_stats.hpp"
#include "engine/ui/canvas_group.hpp"
#include "game/shooter/bullet.hpp"
#include "game/shooter/damage_effect.hpp"
#include "game/shooter/grisk_spawner.hpp"
#include "game/shooter/shooter_grisk.hpp"
#include "game/shooter/shooter_player.hpp"
#include "game/shooter/weapon.hpp"
#include "scenes/game.hpp"

namespace {

constexpr int kMeasuredFrames = 3600;  // a minute of play
// The Grisks count as arrived when most of the living are this close.
constexpr float kAroundThePlayer = 6;
constexpr int kMaxWarmUpFrames = 60 * 60;
constexpr int kArrivalFrames = 5 * 60;

struct Crowd {
    int alive = 0, near = 0;
};

Crowd crowd(engine::Scene& scene, const engine::Vec3& player) {
    Crowd c;
    for (auto* g : scene.findObjectsOfType<game::ShooterGrisk>()) {
        if (g->griskDied) continue;
        ++c.alive;
        const engine::Vec3 d = g->transform().position() - player;
        c.near += glm::length(engine::Vec3(d.x, 0, d.z)) < kAroundThePlayer ? 1 : 0;
    }
    return c;
}

void BM_ShooterFrame(benchmark::State& state) {
    const int wave = static_cast<int>(state.range(0));
    const auto dir = std::filesystem::temp_directory_path() / ("grisk-bench-" + std::to_string(wave));
    std::filesystem::remove_all(dir);
    std::ostringstream out, err;
    {
        app::SimDriver sim({scenes::gameDefinition(), dir, 1, false}, out);
        std::istringstream setup("set-pref pref_current_weapon int 4\nload 3\n");
        sim.run(setup, err);
        game::GriskSpawner::get()->currentWave = wave;  // before the first wave spawns, 6 s in
        std::istringstream spawn("wait 6.1\ndown FireButton\n");
        sim.run(spawn, err);
        game::ShooterPlayer::get()->healthCount = 1'000'000'000;  // the bench measures frames, not survival
        // Every bite queues its red flash behind the earlier ones on one
        // sequence for the whole scene, as the game does: a real player is
        // dead after five bites, but this one is bitten a hundred times a
        // second for a minute, and the queue (hours of flashes) would make
        // every scan of the tweens slower the longer the bench runs. Without
        // its canvas group the overlay queues nothing; the bites still land.
        if (auto* flash = game::DamageEffect::get())
            if (auto* overlay = flash->gameObject().getComponent<engine::CanvasGroup>()) engine::destroy(*overlay);
        game::Weapon::get()->weaponReloadManager->allBulletsCount = 1'000'000;
        engine::Scene& scene = sim.engine().scene();
        const auto playerAt = [] { return game::ShooterPlayer::get()->transform().position(); };

        // Warm up until the wave has reached the player.
        int warmUp = 0;
        for (Crowd c = crowd(scene, playerAt()); warmUp < kMaxWarmUpFrames && c.alive > 0 && 2 * c.near < c.alive;
             c = crowd(scene, playerAt())) {
            sim.runFrames(30);
            warmUp += 30;
        }
        // Most have arrived, but the back of the horde is still closing up
        // and pushing for a few seconds: those frames are timed on their own
        // (arrival_*), and the steady state after them.
        bench_support::FrameTimes arrival(kArrivalFrames);
        for (int i = 0; i < kArrivalFrames; ++i) arrival.time([&] { sim.runFrames(1); });
        arrival.report(state, "shooter_wave_" + std::to_string(wave) + "_arrival", "arrival_");
        const Crowd before = crowd(scene, playerAt());

        bench_support::FrameTimes times(kMeasuredFrames);
        // Whether the horde still stands round the player while it is timed:
        // the share of the living near, looked at twice a second.
        double nearShares = 0;
        int looks = 0, frame = 0;
        for (auto _ : state) {
            times.time([&] { sim.runFrames(1); });
            if (++frame % 30 == 0) {
                const Crowd c = crowd(scene, playerAt());
                nearShares += c.alive > 0 ? static_cast<double>(c.near) / c.alive : 0;
                ++looks;
            }
        }
        times.report(state, "shooter_wave_" + std::to_string(wave));

        const Crowd after = crowd(scene, playerAt());
        state.counters["warm_up_frames"] = warmUp;
        state.counters["grisks_spawned"] = 2 * wave + 8;
        state.counters["grisks_near_before"] = before.near;
        state.counters["grisks_left"] = after.alive;
        state.counters["grisks_near_after"] = after.near;
        state.counters["near_share_mean"] = looks > 0 ? nearShares / looks : 0;
        state.counters["bullets_alive"] = static_cast<double>(scene.findObjectsOfType<game::Bullet>().size());
        state.counters["objects"] = static_cast<double>(scene.objectCount());
    }
    std::filesystem::remove_all(dir);
}

}  // namespace

BENCHMARK(BM_ShooterFrame)
    ->Arg(1)
    ->Arg(10)
    ->Arg(30)
    ->Arg(60)
    ->Arg(100)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(kMeasuredFrames);
BENCHMARK_MAIN();
