// One fixed step of the world a late shooter wave makes: 200 navmesh agents
// with capsule colliders walking to a moving target on a walled arena, and 500
// bullets in flight: each is shot at an agent from somewhere on the arena, hits
// an agent, an obstacle or a wall, and is shot again once it has stopped, so
// every step has bullets flying and hitting.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "engine/core/engine.hpp"
#include "engine/nav/nav_mesh_agent.hpp"
#include "engine/physics/capsule_collider.hpp"
#include "engine/nav/navigation_system.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/physics/rigidbody.hpp"
#include "engine/physics/sphere_collider.hpp"
#include "frame_stats.hpp"
#include "scenes/props.hpp"

namespace {

void BM_FixedStepCrowdAndBullets(benchmark::State& state) {
    auto owned = std::make_unique<engine::ManualClock>();
    engine::ManualClock* clock = owned.get();
    engine::Engine e(std::move(owned), std::make_unique<engine::SeededRandomSource>(3));
    engine::PhysicsWorld::install(e);
    engine::NavigationSystem::install(e);
    std::vector<engine::NavMeshAgent*> agents;
    std::vector<engine::Rigidbody*> bullets;
    e.registerScene(0, [&](engine::Scene& s) {
        const auto m = scenes::material("m", {1, 1, 1, 1});
        scenes::staticBox(s, "Ground", {0, -0.5f, 0}, {100, 1, 100}, m, true);
        for (int side = 0; side < 4; ++side) {
            const float sign = side % 2 ? 1.0f : -1.0f;
            const engine::Vec3 at = side < 2 ? engine::Vec3(50 * sign, 2, 0) : engine::Vec3(0, 2, 50 * sign);
            scenes::staticBox(s, "Wall", at, side < 2 ? engine::Vec3(1, 4, 100) : engine::Vec3(100, 4, 1), m);
        }
        for (int i = 0; i < 30; ++i) {
            const float x = -40.0f + static_cast<float>((i * 37) % 80), z = -40.0f + static_cast<float>((i * 53) % 80);
            scenes::staticBox(s, "Obstacle", {x, 1.5f, z}, {3, 3, 3}, m);
        }
        for (int i = 0; i < 200; ++i) {
            auto& a = s.createObject("Agent");
            a.transform().setPosition({-45.0f + static_cast<float>(i % 20) * 1.5f, 0, -45.0f + static_cast<float>(i / 20) * 1.5f});
            agents.push_back(&a.addComponent<engine::NavMeshAgent>());
            auto& capsule = a.addComponent<engine::CapsuleCollider>();
            capsule.setCenter({0, 1, 0});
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
            bullets.push_back(&body);
        }
    });
    e.loadSceneNow(0);
    constexpr double kStep = engine::TimeState::kFixedDeltaTime;
    clock->advance(kStep);
    e.frame();
    for (auto* a : agents) a->setDestination({30, 0, 30});

    // A bullet that has stopped (or left the arena) is shot again from a
    // random spot at a random agent, at a gun's speed.
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> spot(-45, 45), height(0.8f, 1.8f);
    std::uniform_int_distribution<size_t> pick(0, agents.size() - 1);
    constexpr float kSpeed = 60;
    long shots = 0;
    const auto reload = [&](bool all) {
        for (engine::Rigidbody* b : bullets) {
            const engine::Vec3 p = b->transform().position();
            if (!all && glm::length(b->velocity()) > kSpeed / 4 && std::abs(p.x) < 52 && std::abs(p.z) < 52) continue;
            const engine::Vec3 from(spot(rng), height(rng), spot(rng));
            engine::Vec3 to = agents[pick(rng)]->transform().position() + engine::Vec3(0, 1, 0);
            if (glm::length(to - from) < 1) to += engine::Vec3(5, 0, 0);
            b->setPosition(from);
            b->setVelocity(glm::normalize(to - from) * kSpeed);
            ++shots;
        }
    };
    reload(true);
    int frame = 0;
    bench_support::FrameTimes times(8192);
    for (auto _ : state) {
        if (frame % 5 == 0) reload(false);
        // The target circles the arena; the agents are told every half second, as Grisks are.
        if (++frame % 25 == 0) {
            const float t = static_cast<float>(frame) * 0.02f;
            const engine::Vec3 target(30 * std::cos(t * 0.3f), 0, 30 * std::sin(t * 0.3f));
            for (auto* a : agents) a->setDestination(target);
        }
        clock->advance(kStep);
        times.time([&] { e.frame(); });  // one frame of exactly one fixed step
    }
    times.report(state);
    state.counters["agents"] = 200;
    state.counters["bodies"] = 500;
    state.counters["shots_per_step"] = static_cast<double>(shots) / std::max(1, frame);
}

}  // namespace

BENCHMARK(BM_FixedStepCrowdAndBullets)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK_MAIN();
