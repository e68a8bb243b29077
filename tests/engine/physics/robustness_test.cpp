/*
 * Puts the physics world through awkward moments, such as colliders without a usable shape,
 * objects destroyed or switched off inside a collision report and a change of scene, and checks
 * that simulation carries on. Most tests build a scene in a callback, advance simulated time, then
 * judge by positions, logged lines and spatial queries. The callback fills in the pointers that
 * the later checks read, so building has to come first. The last test makes an engine of its own,
 * to see a world come into being on demand.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "tests/engine/physics/physics_fixture.hpp"

namespace physics_test {
namespace {

using engine::Physics;

class PhysicsRobustnessTest : public PhysicsTest {};

// A degenerate collider never stops the world: it is kept as small as Bullet
// allows (or left out), says so once, and the rest carries on.
TEST_F(PhysicsRobustnessTest, DegenerateCollidersSayWhatIsWrongOnceAndNothingBreaks) {
    const float nan = std::nanf("");
    struct Case {
        const char* what;
        std::function<void(engine::GameObject&)> add;
        // True adds a Rigidbody after the collider, so the bad shape has to be handled as part of
        // a moving body as well as alone.
        bool onBody;
    };
    const auto triangle = [](engine::MeshCollider& m) { m.setMesh({{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}, {0, 1, 2}); };
    const std::vector<Case> cases{
        {"zero-size box", [](engine::GameObject& o) { o.addComponent<engine::BoxCollider>().setSize(Vec3(0)); }, true},
        {"NaN box", [&](engine::GameObject& o) { o.addComponent<engine::BoxCollider>().setSize(Vec3(nan, 1, 1)); },
         true},
        {"zero sphere", [](engine::GameObject& o) { o.addComponent<engine::SphereCollider>().setRadius(0); }, true},
        {"zero capsule", [](engine::GameObject& o) { o.addComponent<engine::CapsuleCollider>().setRadius(0); }, true},
        {"empty mesh", [](engine::GameObject& o) { o.addComponent<engine::MeshCollider>(); }, false},
        {"mesh with bad indices",
         [](engine::GameObject& o) {
             // Bad in two ways at once: seven indices do not divide into triangles, and index 7 is
             // out of range for three vertices. One message is still expected, not one per
             // problem.
             o.addComponent<engine::MeshCollider>().setMesh({{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}, {0, 1, 2, 0, 1, 7, 2});
         },
         false},
        {"mesh under a body", [&](engine::GameObject& o) { triangle(o.addComponent<engine::MeshCollider>()); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        engine::GameObject* odd = nullptr;
        engine::Rigidbody* bystander = nullptr;
        build([&](engine::Scene& s) {
            floor(s);
            odd = &object(s, "Odd", Vec3(0, 3, 0));
            c.add(*odd);
            if (c.onBody) odd->addComponent<engine::Rigidbody>();
            // Three units to the side of the odd object, so its fall shows whether the rest of the
            // world still simulates.
            bystander = &ball(s, "Bystander", Vec3(3, 3, 0));
        });
        // The count is exact, so both silence and a repeated message fail. The loop below then
        // checks that the message names the object to blame.
        EXPECT_EQ(debugLines.size(), 1u);
        for (const auto& line : debugLines) EXPECT_NE(line.find("Odd"), std::string::npos) << line;
        debugLines.clear();
        // The log was emptied just before, so a complaint repeated on each step would show up
        // here.
        seconds(2);
        EXPECT_TRUE(debugLines.empty());
        // Only finiteness is asked for, since where the odd object ends up depends on the case. A
        // NaN size must not leak into the transform.
        EXPECT_TRUE(std::isfinite(odd->transform().position().y));
        EXPECT_NEAR(bystander->position().y, 0.5f, 0.05f);
    }
}

TEST_F(PhysicsRobustnessTest, ABodyDestroyingItselfOnImpactIsSafe) {
    class Fragile : public engine::Component {
    public:
        // Points at a counter in the test body, because the component goes away with its object
        // and could not be asked afterwards.
        int* hits = nullptr;
        void onCollisionEnter(const engine::Collision&) override {
            ++*hits;
            engine::destroy(gameObject());
        }
    };
    int hits = 0;
    ReportLog* onFloor = nullptr;
    build([&](engine::Scene& s) {
        onFloor = &floor(s).gameObject().addComponent<ReportLog>();
        auto& rb = ball(s, "Glass", Vec3(0, 2, 0));
        rb.gameObject().addComponent<Fragile>().hits = &hits;
    });
    seconds(2);
    EXPECT_EQ(scene().find("Glass"), nullptr);
    EXPECT_EQ(hits, 1);
    // Destroyed objects still hear the rest of the frame they were destroyed in.
    EXPECT_EQ(onFloor->count("hit:Untagged"), 1);
    seconds(1);
    // The probe spans heights 0.1 to 0.9, so it misses the floor below but would find a ball still
    // resting there.
    EXPECT_TRUE(Physics::overlapSphere(Vec3(0, 0.5f, 0), 0.4f).empty());
}

TEST_F(PhysicsRobustnessTest, SwitchingOffTheOtherSideInAReportStopsItsOwnReport) {
    // On touching anything, switches the other object off.
    class Zapper : public engine::Component {
    public:
        void onCollisionEnter(const engine::Collision& c) override { c.collider->gameObject().setActive(false); }
    };
    ReportLog* onBall = nullptr;
    build([&](engine::Scene& s) {
        floor(s).gameObject().addComponent<Zapper>();
        auto& rb = ball(s, "Ball", Vec3(0, 2, 0));
        onBall = &rb.gameObject().addComponent<ReportLog>();
        // Both sides carry a Zapper, so the test holds whichever side is told of the contact
        // first.
        rb.gameObject().addComponent<Zapper>();
    });
    seconds(2);
    // One of them spoke first and switched the other off; the world went on.
    const bool floorActive = scene().find("Floor", true)->activeSelf();
    const bool ballActive = onBall->gameObject().activeSelf();
    // If both reports had gone out, both objects would be off and the two flags equal.
    EXPECT_NE(floorActive, ballActive);
    // One line if the ball was told first, none if the floor switched it off before its turn.
    EXPECT_LE(onBall->lines.size(), 1u);
}

TEST_F(PhysicsRobustnessTest, ASceneLoadLeavesNothingOfTheOldScene) {
    build([&](engine::Scene& s) {
        floor(s);
        ball(s, "Old", Vec3(0, 3, 0));
    });
    seconds(1);
    engine::Rigidbody* fresh = nullptr;
    load([&](engine::Scene& s) { fresh = &ball(s, "New", Vec3(0, 20, 0)); }, 1);
    // Reaches the old floor and the old ball's resting place, while the new ball at height 20 is
    // far outside.
    EXPECT_TRUE(Physics::overlapSphere(Vec3(0, 0, 0), 2).empty());
    seconds(1);
    EXPECT_LT(fresh->position().y, 20 - 4);  // falls freely: the old floor is gone
    // The scene changes but the world object does not: it is still the one the fixture holds.
    EXPECT_EQ(engine::PhysicsWorld::find(), world);
}

// Without the physics fixture: each engine gets its own world, made by the
// first collider or body enabled when nobody installed one.
TEST(PhysicsWorldLifetime, EachEngineGetsAFreshWorldFromItsFirstCollider) {
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        // Declared inside the loop so that it is torn down after each round. The second round's
        // null check then proves that no world outlives its engine.
        testing_support::EngineFixture e;
        EXPECT_EQ(engine::PhysicsWorld::find(), nullptr);
        engine::Rigidbody* rb = nullptr;
        e.load([&](engine::Scene& s) {
            auto& o = s.createObject("Ball");
            o.transform().setPosition(Vec3(0, 10, 0));
            o.addComponent<engine::SphereCollider>();
            rb = &o.addComponent<engine::Rigidbody>();
        });
        ASSERT_NE(engine::PhysicsWorld::find(), nullptr);
        e.frames(30);
        EXPECT_LT(rb->position().y, 9.0f);
        // Starts 3 units from the ball along -Z and looks back along +Z, so a hit shows that
        // queries reach the world created on demand.
        EXPECT_TRUE(Physics::raycast(rb->position() - Vec3(0, 0, 3), Vec3(0, 0, 1)));
    }
}

}  // namespace
}  // namespace physics_test
