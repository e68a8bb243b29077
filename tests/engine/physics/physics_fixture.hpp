// A tiny physics world for the tests: the engine fixture with the physics
// world installed and the log captured, single fixed steps, and builders for
// floors, boxes, balls and a walking player.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/scene.hpp"
#include "engine/core/time.hpp"
#include "engine/physics/box_collider.hpp"
#include "engine/physics/capsule_collider.hpp"
#include "engine/physics/character_controller.hpp"
#include "engine/physics/collision.hpp"
#include "engine/physics/mesh_collider.hpp"
#include "engine/physics/physics.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/physics/rigidbody.hpp"
#include "engine/physics/sphere_collider.hpp"
#include "tests/support/engine_fixture.hpp"

namespace physics_test {

using engine::Vec3;

inline constexpr double kFrame = testing_support::EngineFixture::kFrame;
inline constexpr double kStep = engine::TimeState::kFixedDeltaTime;

// Writes every trigger and collision report it hears as "enter:Name",
// "exit:Name" or "hit:Tag", the other side's object name or tag.
class ReportLog : public engine::Component {
public:
    std::vector<std::string> lines;
    std::vector<engine::Collision> collisions;
    void onTriggerEnter(engine::Collider& other) override { lines.push_back("enter:" + other.gameObject().name); }
    void onTriggerExit(engine::Collider& other) override { lines.push_back("exit:" + other.gameObject().name); }
    void onCollisionEnter(const engine::Collision& c) override {
        lines.push_back("hit:" + c.gameObject()->tag);
        collisions.push_back(c);
    }
    int count(const std::string& line) const { return static_cast<int>(std::count(lines.begin(), lines.end(), line)); }
};

// Game code driving a controller: walks at `velocity` and falls under gravity.
class Walker : public engine::Component {
public:
    Vec3 velocity{0};
    float fallSpeed = 0;
    std::vector<engine::CollisionFlags> flags;
    void update() override {
        auto* cc = gameObject().getComponent<engine::CharacterController>();
        if (!cc || !cc->isActiveAndEnabled()) return;
        const float dt = static_cast<float>(engine::Time::deltaTime());
        // Held on the ground by a small constant pull, like game code does.
        fallSpeed = cc->isGrounded() ? -1.0f : fallSpeed - 9.81f * dt;
        flags.push_back(cc->move((velocity + Vec3(0, fallSpeed, 0)) * dt));
    }
};

class PhysicsTest : public ::testing::Test, protected testing_support::EngineFixture {
protected:
    PhysicsTest() : EngineFixture(Log::Captured) { world = &install<engine::PhysicsWorld>(); }

    void build(engine::SceneBuilder builder) { load(std::move(builder)); }
    // Exactly one fixed step (in one frame).
    void step() { frame(kStep); }

    engine::Scene& scene() { return current(); }

    engine::GameObject& object(engine::Scene& s, const std::string& name, Vec3 position = Vec3(0),
                               engine::Transform* parent = nullptr) {
        engine::GameObject& o = s.createObject(name, parent);
        o.transform().setPosition(position);
        return o;
    }

    // A static box of `size` centred at `position`.
    engine::BoxCollider& box(engine::Scene& s, const std::string& name, Vec3 position, Vec3 size) {
        auto& c = object(s, name, position).addComponent<engine::BoxCollider>();
        c.setSize(size);
        return c;
    }

    // A wide floor whose top is at height y.
    engine::BoxCollider& floor(engine::Scene& s, float y = 0, const std::string& name = "Floor") {
        auto& c = box(s, name, Vec3(0, y - 0.5f, 0), Vec3(60, 1, 60));
        c.gameObject().tag = "Floor";
        return c;
    }

    // A dynamic sphere body of radius r.
    engine::Rigidbody& ball(engine::Scene& s, const std::string& name, Vec3 position, float r = 0.5f) {
        auto& o = object(s, name, position);
        o.addComponent<engine::SphereCollider>().setRadius(r);
        return o.addComponent<engine::Rigidbody>();
    }

    // A 2-unit-tall controller standing with its feet at `feet`.
    engine::CharacterController& player(engine::Scene& s, Vec3 feet, const std::string& name = "Player") {
        auto& o = object(s, name, feet);
        o.tag = "Player";
        auto& cc = o.addComponent<engine::CharacterController>();
        cc.setCenter(Vec3(0, 1, 0));
        o.addComponent<Walker>();
        return cc;
    }

    engine::PhysicsWorld* world = nullptr;
    std::vector<std::string>& debugLines = log().lines;
};

}  // namespace physics_test
