// The whole frame of the shooter scene, headless, in its steady state: the
// wave's Grisks have crossed the arena and crowd around the player, who fires
// the machine gun without pause at the nearest of them, so bullets fly and
// hit at every wave (fixed steps, crowd, physics, routines, tweens and
// visibility together). The argument is the wave, set on the spawner before
// its first wave spawns, so wave N has the count and health the game gives
// wave N. A frame is timed while most of the living stand round the player;
// the five seconds in which the last of them close up are timed apart
// (arrival_median_ms, arrival_p99_ms). Shots, hits and kills a minute of the
// play measured are printed beside the frame figures, so a reader sees the
// work was done.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>
#include <sstream>
#include <unordered_map>

#include "app/sim_driver.hpp"
#include "frame_stats.hpp"
#include "engine/ui/canvas_group.hpp"
#include "game/fpkit/player_cam_controller.hpp"
#include "game/shooter/bullet.hpp"
#include "game/shooter/damage_effect.hpp"
#include "game/shooter/grisk_spawner.hpp"
#include "game/shooter/shooter_grisk.hpp"
#include "game/shooter/shooter_player.hpp"
#include "game/shooter/weapon.hpp"
#include "game/shooter/weapon_reload_manager.hpp"
#include "scenes/game.hpp"

namespace {

constexpr int kMeasuredFrames = 3600;  // a minute of play
// Timing starts when this share of the living has reached the player.
constexpr double kArrivedShare = 0.8;
constexpr int kMaxWarmUpFrames = 90 * 60;
constexpr int kArrivalFrames = 5 * 60;
// Frames run untimed, between waves or while one walks in, at most.
constexpr int kMaxWaitFrames = 20 * 60 * 60;

// How far from the player a Grisk that has reached him may stand: the ones
// in front of it keep it off. A horde of n, each taking about this much
// ground, fills a disc this wide round the player; a small one stands within
// the plain 6 m.
constexpr float kGroundPerGrisk = 0.8f;  // m²: its own 0.5 and the gaps round it
float reachRadius(int alive) {
    return std::max(6.0f, 1.0f + std::sqrt(kGroundPerGrisk * static_cast<float>(alive) / 3.14159265f));
}

struct Crowd {
    int alive = 0, near = 0;
    const game::ShooterGrisk* nearest = nullptr;
};

Crowd crowd(engine::Scene& scene, const engine::Vec3& player) {
    Crowd c;
    const auto& grisks = scene.findObjectsOfType<game::ShooterGrisk>();
    for (auto* g : grisks)
        if (!g->griskDied) ++c.alive;
    const float reach = reachRadius(c.alive);
    float best = std::numeric_limits<float>::infinity();
    for (auto* g : grisks) {
        if (g->griskDied) continue;
        const engine::Vec3 d = g->transform().position() - player;
        const float flat = glm::length(engine::Vec3(d.x, 0, d.z));
        c.near += flat < reach ? 1 : 0;
        if (flat < best) {
            best = flat;
            c.nearest = g;
        }
    }
    return c;
}

// The work of the frames: bullets fired, bullets that took health off a
// living Grisk, Grisks that died.
struct Work {
    int64_t shots = 0, hits = 0, kills = 0;
};

class WorkCounter {
public:
    void look(engine::Scene& scene) {
        if (const game::Weapon* w = game::Weapon::get(); w && w->weaponReloadManager) {
            const int64_t bullets = w->weaponReloadManager->allBulletsCount + w->weaponReloadManager->currentBullets;
            if (lastBullets_ >= 0 && bullets < lastBullets_) work.shots += lastBullets_ - bullets;
            lastBullets_ = bullets;
        }
        for (auto* g : scene.findObjectsOfType<game::ShooterGrisk>()) {
            auto [it, fresh] = health_.try_emplace(g, State{g->healthCount, g->griskDied});
            if (fresh) continue;
            if (g->healthCount < it->second.health && !it->second.died) ++work.hits;
            if (g->griskDied && !it->second.died) ++work.kills;
            it->second = {g->healthCount, g->griskDied};
        }
    }
    Work work;

private:
    struct State {
        int32_t health;
        bool died;
    };
    int64_t lastBullets_ = -1;
    // Keyed by address: a Grisk's object lives on a second after its death,
    // and the first look at a new one only notes it.
    std::unordered_map<const game::ShooterGrisk*, State> health_;
};

void aimAtNearest(const Crowd& c) {
    auto* look = game::PlayerCamController::get();
    if (look && c.nearest) look->lookAt(c.nearest->transform().position() + engine::Vec3(0, 1.1f, 0));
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
        // The aim, like a player's, turns to the nearest Grisk before each
        // frame; it is the bench's and stays out of the timing.
        const auto aimedFrame = [&] { aimAtNearest(crowd(scene, playerAt())); };

        // Warm up until the wave has reached the player.
        int warmUp = 0;
        for (Crowd c = crowd(scene, playerAt());
             warmUp < kMaxWarmUpFrames && c.alive > 0 && c.near < kArrivedShare * c.alive;
             c = crowd(scene, playerAt())) {
            for (int i = 0; i < 30; ++i) {
                aimedFrame();
                sim.runFrames(1);
            }
            warmUp += 30;
        }
        bench_support::FrameTimes arrival(kArrivalFrames);
        for (int i = 0; i < kArrivalFrames; ++i) {
            aimedFrame();
            arrival.time([&] { sim.runFrames(1); });
        }
        arrival.report(state, "shooter_wave_" + std::to_string(wave) + "_arrival", "arrival_");
        const Crowd before = crowd(scene, playerAt());
        const Crowd& c0 = before;

        bench_support::FrameTimes times(kMeasuredFrames);
        WorkCounter work;
        work.look(scene);
        // Frames are timed while a wave is at the player; the break after it
        // and the next wave's walk in, up to the same share arrived, run
        // untimed, and each wave after it is wave N again. At the low waves
        // the gun shoots a wave down before most of it gets there: once that
        // has happened, a wave is timed from its first hit to its last death.
        bool horde = c0.alive > 0;
        int played = 0, waited = 0;
        bool open = horde;
        int64_t hitsAtSpawn = 0;
        int lastAlive = c0.alive;
        for (auto _ : state) {
            state.PauseTiming();
            Crowd c = crowd(scene, playerAt());
            while (waited < kMaxWaitFrames) {
                if (c.alive == 0 && open) {
                    open = false;
                } else if (c.alive > 0 && !open) {
                    if (lastAlive == 0) hitsAtSpawn = work.work.hits;
                    open = horde ? c.near >= kArrivedShare * c.alive : work.work.hits > hitsAtSpawn;
                } else if (c.alive == 0 && lastAlive > 0 && !open) {
                    horde = false;  // shot down before it got there
                }
                lastAlive = c.alive;
                if (open) break;
                aimAtNearest(c);
                sim.runFrames(1);
                if (auto* s = game::GriskSpawner::get(); s && s->currentWave != wave) s->currentWave = wave;
                work.look(scene);
                ++waited;
                ++played;
                c = crowd(scene, playerAt());
            }
            aimAtNearest(c);
            state.ResumeTiming();
            times.time([&] { sim.runFrames(1); });
            state.PauseTiming();
            if (auto* s = game::GriskSpawner::get(); s && s->currentWave != wave) s->currentWave = wave;
            work.look(scene);
            ++played;
            state.ResumeTiming();
        }
        times.report(state, "shooter_wave_" + std::to_string(wave));

        const Crowd after = crowd(scene, playerAt());
        const double minutes = played / 3600.0;
        state.counters["shots_per_min"] = static_cast<double>(work.work.shots) / minutes;
        state.counters["hits_per_min"] = static_cast<double>(work.work.hits) / minutes;
        state.counters["kills_per_min"] = static_cast<double>(work.work.kills) / minutes;
        state.counters["warm_up_frames"] = warmUp;
        state.counters["grisks_spawned"] = 2 * wave + 8;
        state.counters["grisks_near_before"] = before.near;
        state.counters["grisks_left"] = after.alive;
        state.counters["grisks_near_after"] = after.near;
        state.counters["untimed_frames"] = waited;
        state.counters["horde_reached"] = horde ? 1 : 0;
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
    ->Arg(250)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(kMeasuredFrames);
BENCHMARK_MAIN();
