// One fixed step of the world a late shooter wave makes: 200 navmesh agents
// walking to a moving target on an arena, and 500 live bullet bodies.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

#include "engine/core/engine.hpp"
#include "engine/nav/nav_mesh_agent.hpp"
#include "engine/nav/navigation_system.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/physics/rigidbody.hpp"
#include "engine/physics/sphere_collider.hpp"
#include "scenes/props.hpp"

namespace {

void BM_FixedStepCrowdAndBullets(benchmark::State& state) {
    auto owned = std::make_unique<engine::ManualClock>();
    engine::ManualClock* clock = owned.get();
    engine::Engine e(std::move(owned), std::make_unique<engine::SeededRandomSource>(3));
    engine::PhysicsWorld::install(e);
    engine::NavigationSystem::install(e);
    std::vector<engine::NavMeshAgent*> agents;
    e.registerScene(0, [&](engine::Scene& s) {
        const auto m = scenes::material("m", {1, 1, 1, 1});
        scenes::staticBox(s, "Ground", {0, -0.5f, 0}, {100, 1, 100}, m, true);
        for (int i = 0; i < 30; ++i) {
            const float x = -40.0f + static_cast<float>((i * 37) % 80), z = -40.0f + static_cast<float>((i * 53) % 80);
            scenes::staticBox(s, "Obstacle", {x, 1.5f, z}, {3, 3, 3}, m);
        }
        for (int i = 0; i < 200; ++i) {
            auto& a = s.createObject("Agent");
            a.transform().setPosition({-45.0f + static_cast<float>(i % 20) * 1.5f, 0, -45.0f + static_cast<float>(i / 20) * 1.5f});
            agents.push_back(&a.addComponent<engine::NavMeshAgent>());
        }
        for (int i = 0; i < 500; ++i) {
            auto& b = s.createObject("Bullet");
            b.transform().setPosition({-40.0f + static_cast<float>(i % 25) * 3.2f, 1.0f + static_cast<float>(i % 7) * 0.3f,
                                       -40.0f + static_cast<float>(i / 25) * 4.0f});
            b.transform().setLocalScale({0.06f, 0.06f, 0.06f});
            auto& body = b.addComponent<engine::Rigidbody>();
            body.setUseGravity(false);
            body.setContinuousCollision(true);
            b.addComponent<engine::SphereCollider>();
        }
    });
    e.loadSceneNow(0);
    constexpr double kStep = engine::TimeState::kFixedDeltaTime;
    clock->advance(kStep);
    e.frame();
    for (auto* a : agents) a->setDestination({30, 0, 30});
    int frame = 0;
    for (auto _ : state) {
        // The target circles the arena; the agents are told every half second, as Grisks are.
        if (++frame % 25 == 0) {
            const float t = static_cast<float>(frame) * 0.02f;
            const engine::Vec3 target(30 * std::cos(t * 0.3f), 0, 30 * std::sin(t * 0.3f));
            for (auto* a : agents) a->setDestination(target);
        }
        clock->advance(kStep);
        e.frame();  // one frame of exactly one fixed step
    }
    state.counters["agents"] = 200;
    state.counters["bodies"] = 500;
}

}  // namespace

BENCHMARK(BM_FixedStepCrowdAndBullets)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK_MAIN();
