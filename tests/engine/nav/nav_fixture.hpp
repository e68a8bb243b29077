// A running engine for the navigation tests: the engine fixture with the
// navigation system installed and the log captured, and levels made of a flat
// floor with box obstacles.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine.hpp"
#include "engine/core/game_object.hpp"
#include "engine/nav/nav_mesh.hpp"
#include "engine/nav/nav_mesh_agent.hpp"
#include "engine/nav/nav_mesh_source.hpp"
#include "engine/nav/navigation_system.hpp"
#include "tests/support/engine_fixture.hpp"

namespace nav_test {

inline constexpr double kFrame = testing_support::EngineFixture::kFrame;

struct Box {
    engine::Vec3 center;
    engine::Vec3 size;
    bool walkable = false;
};

// A square floor at y = 0, `half` metres each way from the origin, as a two-triangle mesh.
inline engine::GameObject& addFloor(engine::Scene& s, float half, engine::Vec3 at = {0, 0, 0}) {
    engine::GameObject& o = s.createObject("floor");
    o.transform().setPosition(at);
    o.addComponent<engine::NavMeshSource>().setMesh(
        {{-half, 0, -half}, {-half, 0, half}, {half, 0, half}, {half, 0, -half}}, {0, 1, 2, 0, 2, 3});
    return o;
}

inline engine::GameObject& addBox(engine::Scene& s, const Box& b) {
    engine::GameObject& o = s.createObject(b.walkable ? "platform" : "obstacle");
    o.transform().setPosition(b.center);
    o.addComponent<engine::NavMeshSource>().setBox(b.size, {0, 0, 0}, b.walkable);
    return o;
}

// Positioned before the agent is added, so it joins where it stands.
inline engine::NavMeshAgent& addAgent(engine::Scene& s, engine::Vec3 at, const std::string& name = "agent") {
    engine::GameObject& o = s.createObject(name);
    o.transform().setPosition(at);
    return o.addComponent<engine::NavMeshAgent>();
}

inline engine::SceneBuilder level(float half, std::vector<Box> boxes,
                                  std::function<void(engine::Scene&)> more = nullptr) {
    return [half, boxes = std::move(boxes), more = std::move(more)](engine::Scene& s) {
        addFloor(s, half);
        for (const Box& b : boxes) addBox(s, b);
        if (more) more(s);
    };
}

// Runs game code at the update stage of each frame.
class OnUpdate final : public engine::Component {
public:
    std::function<void()> run;
    void update() override {
        if (run) run();
    }
};

inline bool insideFootprint(const engine::Vec3& p, const Box& b, float margin) {
    return std::abs(p.x - b.center.x) < b.size.x * 0.5f + margin && std::abs(p.z - b.center.z) < b.size.z * 0.5f + margin;
}

inline float flatDistance(const engine::Vec3& a, const engine::Vec3& b) {
    return glm::length(engine::Vec2(a.x - b.x, a.z - b.z));
}

class NavFixture : public ::testing::Test, protected testing_support::EngineFixture {
protected:
    NavFixture() : EngineFixture(Log::Captured) { nav = &install<engine::NavigationSystem>(); }

    void load(engine::SceneBuilder builder, int buildIndex = 0) { EngineFixture::load(std::move(builder), buildIndex); }
    void runFrames(int count) { frames(count); }
    // Frames until `done` holds after one, at most `limit`; the number run, or -1.
    int runUntil(const std::function<bool()>& done, int limit) { return framesUntil(done, limit); }

    size_t linesContaining(const std::string& text) const {
        size_t n = 0;
        for (const auto& l : debugLines)
            if (l.find(text) != std::string::npos) ++n;
        return n;
    }

    engine::Scene& scene() { return current(); }

    engine::NavigationSystem* nav = nullptr;
    std::vector<std::string>& debugLines = log().lines;
};

}  // namespace nav_test
