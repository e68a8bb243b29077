// Ray casts per second against a static level: a 10,000-triangle ground mesh
// with rolling hills and a scatter of crates and pillars, the kind of level a
// flashlight, a gun and the monster's line of sight all query every frame.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "engine/core/clock.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/scene.hpp"
#include "engine/physics/box_collider.hpp"
#include "engine/physics/mesh_collider.hpp"
#include "engine/physics/physics.hpp"
#include "engine/physics/physics_world.hpp"

namespace {

using engine::Vec3;

constexpr int kQuadsX = 100;
constexpr int kQuadsZ = 50;  // 100 x 50 quads, two triangles each
constexpr float kCell = 1.0f;

void buildLevel(engine::Scene& s) {
    std::vector<Vec3> vertices;
    std::vector<uint32_t> indices;
    for (int z = 0; z <= kQuadsZ; ++z)
        for (int x = 0; x <= kQuadsX; ++x) {
            const float fx = x * kCell, fz = z * kCell;
            vertices.emplace_back(fx, 0.6f * std::sin(fx * 0.3f) * std::cos(fz * 0.2f), fz);
        }
    const auto at = [](int x, int z) { return static_cast<uint32_t>(z * (kQuadsX + 1) + x); };
    for (int z = 0; z < kQuadsZ; ++z)
        for (int x = 0; x < kQuadsX; ++x)
            indices.insert(indices.end(),
                           {at(x, z), at(x, z + 1), at(x + 1, z + 1), at(x, z), at(x + 1, z + 1), at(x + 1, z)});
    s.createObject("Ground").addComponent<engine::MeshCollider>().setMesh(std::move(vertices), std::move(indices));

    std::mt19937 rng(3);
    std::uniform_real_distribution<float> x(2, kQuadsX * kCell - 2), z(2, kQuadsZ * kCell - 2), size(0.5f, 3);
    for (int i = 0; i < 60; ++i) {
        auto& o = s.createObject("Crate");
        const Vec3 extent(size(rng), size(rng) * (i % 4 == 0 ? 3 : 1), size(rng));
        o.transform().setPosition(Vec3(x(rng), extent.y / 2, z(rng)));
        o.addComponent<engine::BoxCollider>().setSize(extent);
    }
}

void BM_RaycastStaticLevel(benchmark::State& state) {
    auto owned = std::make_unique<engine::ManualClock>();
    engine::ManualClock* clock = owned.get();
    engine::Engine e(std::move(owned));
    engine::PhysicsWorld::install(e);
    e.registerScene(0, buildLevel);
    e.loadSceneNow(0);
    clock->advance(1.0 / 60);
    e.frame();

    // Rays from head height in every direction, most of them downwards at the
    // ground or sideways into crates; a few go off into the sky.
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> x(0, kQuadsX * kCell), z(0, kQuadsZ * kCell), d(-1, 1), down(-1, 0.2f);
    struct Ray {
        Vec3 origin, direction;
    };
    std::vector<Ray> rays(4096);
    for (Ray& r : rays) {
        r.origin = Vec3(x(rng), 1.7f, z(rng));
        r.direction = glm::normalize(Vec3(d(rng), down(rng), d(rng)));
    }

    size_t i = 0, hits = 0;
    engine::RaycastHit hit;
    for (auto _ : state) {
        const Ray& r = rays[i++ & (rays.size() - 1)];
        hits += engine::Physics::raycast(r.origin, r.direction, hit, 100.0f);
        benchmark::DoNotOptimize(hit);
    }
    state.counters["raycasts_per_second"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["hit_share"] = static_cast<double>(hits) / static_cast<double>(state.iterations());
}

}  // namespace

BENCHMARK(BM_RaycastStaticLevel);
BENCHMARK_MAIN();
