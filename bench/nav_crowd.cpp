// Navigation costs: one frame of a 200-agent crowd chasing a moving target
// across a 100 × 100 m arena with 30 box obstacles; the Recast build of a
// level of about 10 000 triangles; and a scene's navmesh on first load
// against a reload served from the cache.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "base/log.hpp"
#include "engine/core/clock.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/game_object.hpp"
#include "engine/nav/nav_mesh.hpp"
#include "engine/nav/nav_mesh_agent.hpp"
#include "engine/nav/nav_mesh_geometry.hpp"
#include "engine/nav/nav_mesh_source.hpp"
#include "engine/nav/navigation_system.hpp"

namespace {

using engine::Vec3;

constexpr double kFrame = 1.0 / 60.0;
constexpr int kAgents = 200;

// Build lines would flood the figures.
struct QuietLog {
    base::ScopedSink quiet{[](base::Level, const std::string&) {}};
};

struct Crate {
    Vec3 center, size;
};

// Thirty crates and pillars on a jittered 6 × 5 grid over the arena's middle,
// leaving its west strip clear for the crowd to start in.
std::vector<Crate> arenaBoxes() {
    std::vector<Crate> boxes;
    unsigned seed = 12345;
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<float>(seed >> 8) / static_cast<float>(1u << 24);
    };
    for (int i = 0; i < 6; ++i)
        for (int j = 0; j < 5; ++j) {
            const Vec3 size(2 + 3 * next(), 1 + 2 * next(), 2 + 3 * next());
            const Vec3 at(-25 + 12 * i + 4 * (next() - 0.5f), size.y / 2, -30 + 15 * j + 4 * (next() - 0.5f));
            boxes.push_back({at, size});
        }
    return boxes;
}

void buildArena(engine::Scene& s) {
    engine::GameObject& floor = s.createObject("floor");
    floor.addComponent<engine::NavMeshSource>().setMesh({{-50, 0, -50}, {-50, 0, 50}, {50, 0, 50}, {50, 0, -50}},
                                                        {0, 1, 2, 0, 2, 3});
    for (const Crate& b : arenaBoxes()) {
        engine::GameObject& o = s.createObject("crate");
        o.transform().setPosition(b.center);
        o.addComponent<engine::NavMeshSource>().setBox(b.size, {0, 0, 0}, false);
    }
}

void BM_CrowdFrame(benchmark::State& state) {
    QuietLog quiet;
    auto owned = std::make_unique<engine::ManualClock>();
    engine::ManualClock* clock = owned.get();
    engine::Engine e(std::move(owned));
    engine::NavigationSystem& nav = engine::NavigationSystem::install(e);
    e.registerScene(0, [](engine::Scene& s) {
        buildArena(s);
        for (int i = 0; i < kAgents; ++i) {
            engine::GameObject& o = s.createObject("grisk");
            o.transform().setPosition({-46 + 1.2f * (i / 25), 0, -15 + 1.2f * (i % 25)});
            o.addComponent<engine::NavMeshAgent>();
        }
    });
    e.loadSceneNow(0);
    std::vector<engine::NavMeshAgent*> agents = e.scene().findObjectsOfType<engine::NavMeshAgent>();
    long frame = 0;
    // The player circles the arena's middle at walking pace; each agent
    // re-aims four times a second, staggered, as a chasing enemy would.
    auto step = [&] {
        const float t = static_cast<float>(frame * kFrame);
        const Vec3 player(20 * std::cos(t * 0.2f), 0, 20 * std::sin(t * 0.2f));
        for (size_t i = static_cast<size_t>(frame % 15); i < agents.size(); i += 15) agents[i]->setDestination(player);
        clock->advance(kFrame);
        e.frame();
        ++frame;
    };
    for (int i = 0; i < 120; ++i) step();  // built, joined, under way
    for (auto _ : state) step();
    state.counters["agents"] = nav.activeAgentCount();
    state.counters["navmesh_polygons"] = nav.navMesh() ? nav.navMesh()->polygonCount() : 0;
}

// Rolling ground of 70 × 70 quads over 100 × 100 m (9 800 triangles) with
// the arena's 30 crates on it (360 more).
engine::NavMeshGeometry tenThousandTriangles() {
    constexpr int n = 70;
    std::vector<Vec3> v;
    std::vector<int> idx;
    for (int i = 0; i <= n; ++i)
        for (int j = 0; j <= n; ++j) {
            const float x = -50 + 100.0f * i / n, z = -50 + 100.0f * j / n;
            v.emplace_back(x, 0.6f * std::sin(x * 0.15f) * std::cos(z * 0.11f), z);
        }
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            const int a = i * (n + 1) + j, b = a + 1, c = a + n + 1, d = c + 1;
            idx.insert(idx.end(), {a, b, d, a, d, c});
        }
    engine::NavMeshGeometry g;
    g.addTriangles(v, idx, engine::Mat4(1.0f), true);
    for (const Crate& b : arenaBoxes()) g.addBox(b.center, b.size, engine::Mat4(1.0f), false);
    return g;
}

void BM_NavMeshBuild10k(benchmark::State& state) {
    QuietLog quiet;
    const engine::NavMeshGeometry g = tenThousandTriangles();
    int polygons = 0;
    for (auto _ : state) {
        auto mesh = engine::NavMesh::build(g, engine::NavMeshBuildSettings{});
        polygons = mesh ? mesh->polygonCount() : -1;
        benchmark::DoNotOptimize(mesh);
    }
    state.counters["triangles"] = static_cast<double>(g.triangleCount());
    state.counters["polygons"] = polygons;
}

// The same level's mesh remade from cached tile data, with the fingerprint of
// the geometry that decides the cache hit.
void BM_NavMeshFromCache10k(benchmark::State& state) {
    QuietLog quiet;
    const engine::NavMeshGeometry g = tenThousandTriangles();
    const auto built = engine::NavMesh::build(g, engine::NavMeshBuildSettings{});
    for (auto _ : state) {
        benchmark::DoNotOptimize(g.fingerprint(engine::NavMeshBuildSettings{}));
        auto mesh = engine::NavMesh::fromTileData(built->tileData());
        benchmark::DoNotOptimize(mesh);
    }
    state.counters["tile_bytes"] = static_cast<double>(built->tileData()->size());
}

// The arena scene's navmesh as the system makes it on the first frame after
// a load (sources gathered included): 0 = first load, 1 = reload from the cache.
void BM_ArenaSceneNavmesh(benchmark::State& state) {
    QuietLog quiet;
    const bool reload = state.range(0) == 1;
    auto owned = std::make_unique<engine::ManualClock>();
    engine::ManualClock* clock = owned.get();
    auto e = std::make_unique<engine::Engine>(std::move(owned));
    engine::NavigationSystem* nav = &engine::NavigationSystem::install(*e);
    e->registerScene(0, buildArena);
    for (auto _ : state) {
        if (!reload) {
            // A fresh engine: an empty cache.
            e.reset();
            owned = std::make_unique<engine::ManualClock>();
            clock = owned.get();
            e = std::make_unique<engine::Engine>(std::move(owned));
            nav = &engine::NavigationSystem::install(*e);
            e->registerScene(0, buildArena);
        }
        e->loadSceneNow(0);
        clock->advance(kFrame);
        e->frame();
        state.SetIterationTime(nav->lastBuild().milliseconds / 1000.0);
    }
    state.counters["from_cache"] = nav->lastBuild().fromCache ? 1 : 0;
}

}  // namespace

BENCHMARK(BM_CrowdFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NavMeshBuild10k)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NavMeshFromCache10k)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ArenaSceneNavmesh)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
