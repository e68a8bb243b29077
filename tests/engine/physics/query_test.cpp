/*
 * Builds a small scene for each check from the fixture's floors, boxes and balls, then asks rays
 * and sphere overlaps through the static Physics calls and compares the colliders, bodies and
 * distances that come back. Many queries run straight after the build with no frame between, so a
 * collider has to be findable as soon as its scene is loaded. Others change a layer, a transform
 * or an active flag first and test when the queries see it. Expected distances are measured to the
 * surface, so a unit box centred at z = 5 is met at 4.5.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "tests/engine/physics/physics_fixture.hpp"

namespace physics_test {
namespace {

using engine::Physics;
using engine::QueryTriggers;
using engine::RaycastHit;

class PhysicsQueryTest : public PhysicsTest {
protected:
    // Rays start at the origin unless a test says otherwise, so along this axis a target's z minus
    // its half depth is its hit distance.
    const Vec3 forward{0, 0, 1};
};

// The boxes are added out of depth order, so returning the first one made, Far, would fail. Aside
// is closer in z than Near but spans x 2.5 to 3.5, clear of the ray.
TEST_F(PhysicsQueryTest, ARayReportsTheNearestColliderItStrikes) {
    engine::BoxCollider* nearest = nullptr;
    build([&](engine::Scene& s) {
        box(s, "Far", Vec3(0, 0, 15), Vec3(1));
        nearest = &box(s, "Near", Vec3(0, 0, 5), Vec3(1));
        box(s, "Middle", Vec3(0, 0, 10), Vec3(1));
        box(s, "Aside", Vec3(3, 0, 2), Vec3(1));
    });
    RaycastHit hit;
    ASSERT_TRUE(Physics::raycast(Vec3(0), forward, hit));
    EXPECT_EQ(hit.collider, nearest);
    // With no rigidbody above it, a hit names the collider's own transform; under a body it is the
    // body's (see the child collider test).
    EXPECT_EQ(hit.transform, &nearest->transform());
    EXPECT_EQ(hit.rigidbody, nullptr);
    // Near's front face is at 5 - 0.5 = 4.5, and its normal points back at the ray's origin.
    EXPECT_NEAR(hit.distance, 4.5f, 1e-3f);
    EXPECT_NEAR(glm::length(hit.point - Vec3(0, 0, 4.5f)), 0, 1e-3f);
    EXPECT_NEAR(glm::length(hit.normal - Vec3(0, 0, -1)), 0, 1e-3f);
}

TEST_F(PhysicsQueryTest, ADirectionOfAnyLengthAndAnInfiniteRangeWork) {
    build([&](engine::Scene& s) { box(s, "Distant", Vec3(0, 0, 5000), Vec3(10)); });
    RaycastHit hit;
    ASSERT_TRUE(Physics::raycast(Vec3(0), forward * 0.001f, hit, Physics::kInfinity));
    // The distance is in world units although the direction is only 0.001 long: the front face is
    // at 5000 - 5 = 4995. The tolerance is wide because floats are coarse at this range. A limit
    // of 4000 then falls short of the box.
    EXPECT_NEAR(hit.distance, 4995, 0.5f);
    EXPECT_FALSE(Physics::raycast(Vec3(0), forward, hit, 4000));
}

// The shield stands in front of the wall, so what the ray reports shows which layers the mask let
// through.
TEST_F(PhysicsQueryTest, TheDefaultMaskSkipsTheIgnoreRaycastLayer) {
    engine::BoxCollider* shield = nullptr;
    engine::BoxCollider* wall = nullptr;
    build([&](engine::Scene& s) {
        shield = &box(s, "Shield", Vec3(0, 0, 3), Vec3(1));
        shield->gameObject().layer = engine::kIgnoreRaycastLayer;
        wall = &box(s, "Wall", Vec3(0, 0, 8), Vec3(1));
        wall->gameObject().layer = 9;
    });
    struct Case {
        const char* what;
        int mask;
        engine::Collider* expected;
    };
    // The default mask passes through the shield to the wall, all layers stop at the shield, and
    // clearing bit 9 from the default mask removes the wall as well, leaving nothing to hit.
    for (const Case& c : {Case{"default", engine::kDefaultRaycastLayers, wall}, Case{"all", engine::kAllLayers, shield},
                          Case{"not 9", engine::kDefaultRaycastLayers & ~(1 << 9), nullptr}}) {
        SCOPED_TRACE(c.what);
        RaycastHit hit;
        const bool found = Physics::raycast(Vec3(0), forward, hit, Physics::kInfinity, c.mask);
        // The collider is read only when the ray hit something, so a miss compares as null
        // whatever the hit record holds.
        EXPECT_EQ(found ? hit.collider : nullptr, c.expected);
    }
}

TEST_F(PhysicsQueryTest, AChildColliderIsReportedWithItsBodysObject) {
    engine::Rigidbody* rb = nullptr;
    engine::BoxCollider* right = nullptr;
    build([&](engine::Scene& s) {
        auto& root = object(s, "Car", Vec3(0, 10, 10));
        rb = &root.addComponent<engine::Rigidbody>();
        rb->setKinematic(true);
        object(s, "Left", Vec3(-2, 10, 10), &root.transform()).addComponent<engine::BoxCollider>();
        // Left, Right and Back are placed in world coordinates even though they have a parent. The
        // ray at x = 2 can meet only Right, whose near face is at 10 - 0.5 = 9.5.
        right = &object(s, "Right", Vec3(2, 10, 10), &root.transform()).addComponent<engine::BoxCollider>();
        object(s, "Back", Vec3(0, 10, 14), &root.transform()).addComponent<engine::BoxCollider>();
    });
    RaycastHit hit;
    ASSERT_TRUE(Physics::raycast(Vec3(2, 10, 0), forward, hit));
    EXPECT_EQ(hit.collider, right);
    EXPECT_EQ(hit.rigidbody, rb);
    // The collider is the child's, but the transform is that of the object holding the rigidbody,
    // so game code reaches the car and not its part.
    EXPECT_EQ(hit.transform, &rb->transform());
    EXPECT_NEAR(hit.distance, 9.5f, 1e-3f);
}

TEST_F(PhysicsQueryTest, TriggerVolumesAreHitUnlessTheQueryIgnoresThem) {
    engine::BoxCollider* fog = nullptr;
    engine::BoxCollider* wall = nullptr;
    build([&](engine::Scene& s) {
        fog = &box(s, "Fog", Vec3(0, 0, 3), Vec3(1));
        fog->setTrigger(true);
        wall = &box(s, "Wall", Vec3(0, 0, 8), Vec3(1));
    });
    RaycastHit hit;
    // Without an explicit setting a trigger stops the ray like a solid, so the fog at z = 3 hides
    // the wall at z = 8.
    ASSERT_TRUE(Physics::raycast(Vec3(0), forward, hit));
    EXPECT_EQ(hit.collider, fog);
    ASSERT_TRUE(Physics::raycast(Vec3(0), forward, hit, Physics::kInfinity, engine::kDefaultRaycastLayers,
                                 QueryTriggers::Ignore));
    EXPECT_EQ(hit.collider, wall);
}

TEST_F(PhysicsQueryTest, RaycastAllReturnsEveryColliderOnceNearestFirst) {
    build([&](engine::Scene& s) {
        box(s, "C", Vec3(0, 0, 9), Vec3(1));
        box(s, "A", Vec3(0, 0, 3), Vec3(1));
        box(s, "B", Vec3(0, 0, 6), Vec3(1));
        auto& plane = object(s, "Plane", Vec3(0, 0, 12)).addComponent<engine::MeshCollider>();
        // Two quads the ray crosses: still one collider.
        plane.setMesh({{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}, {-1, -1, 1}, {1, -1, 1}, {1, 1, 1}, {-1, 1, 1}},
                      {0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7});
    });
    std::vector<std::string> names;
    // Both quads lie on the ray, at z = 12 and z = 13, so a result per triangle would list Plane
    // twice. The boxes are made in the order C, A, B to show that the results are sorted by
    // distance.
    for (const RaycastHit& h : Physics::raycastAll(Vec3(0), forward)) names.push_back(h.collider->gameObject().name);
    EXPECT_EQ(names, (std::vector<std::string>{"A", "B", "C", "Plane"}));
}

TEST_F(PhysicsQueryTest, OverlapSphereFindsSolidsAndTriggersInReach) {
    engine::Collider* solid = nullptr;
    engine::Collider* trigger = nullptr;
    engine::Collider* body = nullptr;
    build([&](engine::Scene& s) {
        solid = &box(s, "Crate", Vec3(1.2f, 0, 0), Vec3(1));
        trigger = &box(s, "Alarm", Vec3(0, 0, -1.2f), Vec3(1));
        trigger->setTrigger(true);
        auto& rb = ball(s, "Ball", Vec3(-1.2f, 0, 0));
        rb.setUseGravity(false);
        body = rb.gameObject().getComponent<engine::SphereCollider>();
        box(s, "Far", Vec3(5, 0, 0), Vec3(1));
    });
    // Crate, Alarm and Ball each begin 1.2 - 0.5 = 0.7 from the origin, within the radius of 1,
    // while Far begins at 4.5. Both lists are sorted by pointer because the order of an overlap is
    // not part of what is tested.
    auto found = Physics::overlapSphere(Vec3(0), 1.0f);
    std::sort(found.begin(), found.end());
    std::vector<engine::Collider*> expected{solid, trigger, body};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(found, expected);

    EXPECT_EQ(Physics::overlapSphere(Vec3(0), 1.0f, engine::kAllLayers, QueryTriggers::Ignore).size(), 2u);
    // A radius of 0.5 ends before the nearest surfaces at 0.7.
    EXPECT_TRUE(Physics::overlapSphere(Vec3(0), 0.5f).empty());
    // The layer changes after the build and no frame runs before the query, so a new layer must
    // count at once.
    solid->gameObject().layer = 5;
    EXPECT_EQ(Physics::overlapSphere(Vec3(0), 1.0f, 1 << 5), std::vector<engine::Collider*>{solid});
}

TEST_F(PhysicsQueryTest, OverlapSphereFindsALevelMesh) {
    build([&](engine::Scene& s) {
        auto& ground = object(s, "Ground", Vec3(0, -1, 0)).addComponent<engine::MeshCollider>();
        ground.setMesh({{-10, 0, -10}, {10, 0, -10}, {10, 0, 10}, {-10, 0, 10}}, {0, 1, 2, 0, 2, 3});
    });
    // The flat mesh lies 1 below the sphere's centre, so 1.1 reaches it and 0.9 does not.
    EXPECT_EQ(Physics::overlapSphere(Vec3(0), 1.1f).size(), 1u);
    EXPECT_TRUE(Physics::overlapSphere(Vec3(0), 0.9f).empty());
}

// Every way of taking a collider out takes it out of the queries at once
// (a destroy at the end of the frame it was asked in).
TEST_F(PhysicsQueryTest, AColliderTakenOutVanishesFromQueriesAtOnce) {
    struct Case {
        const char* what;
        std::function<void(engine::BoxCollider&)> takeOut;
        // Set for destroys, which take effect at the end of a frame; the other changes are checked
        // with no frame in between.
        bool needsFrame;
    };
    const std::vector<Case> cases{
        {"collider switched off", [](engine::BoxCollider& c) { c.setEnabled(false); }, false},
        {"object deactivated", [](engine::BoxCollider& c) { c.gameObject().setActive(false); }, false},
        {"parent deactivated", [](engine::BoxCollider& c) { c.transform().parent()->gameObject().setActive(false); },
         false},
        {"collider destroyed", [](engine::BoxCollider& c) { engine::destroy(c); }, true},
        {"object destroyed", [](engine::BoxCollider& c) { engine::destroy(c.gameObject()); }, true},
        {"body's object deactivated",
         [](engine::BoxCollider& c) { c.transform().parent()->gameObject().setActive(false); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        engine::BoxCollider* target = nullptr;
        // The last case does the same as "parent deactivated", but its parent carries a kinematic
        // body. The text of the case picks this, so rewording it would drop the body.
        const bool withBody = std::string(c.what).starts_with("body");
        build([&](engine::Scene& s) {
            auto& parent = object(s, "Parent", Vec3(0, 0, 5));
            if (withBody) parent.addComponent<engine::Rigidbody>().setKinematic(true);
            target = &object(s, "Target", Vec3(0, 0, 5), &parent.transform()).addComponent<engine::BoxCollider>();
        });
        frames(2);
        // Proves the target could be found beforehand; otherwise the checks for its absence would
        // pass on an empty scene.
        ASSERT_TRUE(Physics::raycast(Vec3(0), forward));
        c.takeOut(*target);
        if (c.needsFrame) frames(1);
        EXPECT_FALSE(Physics::raycast(Vec3(0), forward));
        EXPECT_TRUE(Physics::overlapSphere(Vec3(0, 0, 5), 1).empty());
        // Runs further frames to show that later steps do not put the collider back.
        frames(3);
        EXPECT_FALSE(Physics::raycast(Vec3(0), forward));
    }
}

TEST_F(PhysicsQueryTest, AColliderSwitchedBackOnIsFoundAgain) {
    engine::BoxCollider* target = nullptr;
    build([&](engine::Scene& s) { target = &box(s, "Target", Vec3(0, 0, 5), Vec3(1)); });
    // Off and on again within one frame must leave the collider registered, not waiting for
    // removal.
    target->gameObject().setActive(false);
    target->gameObject().setActive(true);
    RaycastHit hit;
    ASSERT_TRUE(Physics::raycast(Vec3(0), forward, hit));
    EXPECT_EQ(hit.collider, target);
}

TEST_F(PhysicsQueryTest, MovedStaticGeometryIsFoundWhereItIsAfterTheNextStepOrASync) {
    engine::BoxCollider* door = nullptr;
    build([&](engine::Scene& s) { door = &box(s, "Door", Vec3(0, 0, 5), Vec3(1)); });
    door->transform().setPosition(Vec3(10, 0, 5));
    // Pushes the move into the world without a step. The second move below asks for no sync and
    // relies on the frames to carry it over.
    Physics::syncTransforms();
    EXPECT_FALSE(Physics::raycast(Vec3(0), forward));
    EXPECT_TRUE(Physics::raycast(Vec3(10, 0, 0), forward));
    door->transform().setPosition(Vec3(-10, 0, 5));
    frames(2);
    EXPECT_TRUE(Physics::raycast(Vec3(-10, 0, 0), forward));
}

TEST_F(PhysicsQueryTest, ScaledObjectsScaleTheirColliders) {
    build([&](engine::Scene& s) {
        auto& c = box(s, "Pillar", Vec3(0, 0, 5), Vec3(1));
        c.transform().setLocalScale(Vec3(1, 1, 4));
    });
    RaycastHit hit;
    ASSERT_TRUE(Physics::raycast(Vec3(0), forward, hit));
    // A depth of 1 scaled by 4 gives a half depth of 2, so the face is at 5 - 2 = 3.
    EXPECT_NEAR(hit.distance, 3, 1e-3f);
}

TEST_F(PhysicsQueryTest, UnusableQueriesFindNothingAndSaySoOnce) {
    build([&](engine::Scene& s) { box(s, "Wall", Vec3(0, 0, 5), Vec3(1)); });
    const float nan = std::nanf("");
    struct Case {
        const char* what;
        std::function<bool()> query;
    };
    // Each query returns true if it found something. The overlap's list is turned into the same
    // answer, so one check serves all four.
    for (const Case& c : {Case{"zero direction", [] { return Physics::raycast(Vec3(0), Vec3(0)); }},
                          Case{"NaN origin", [&] { return Physics::raycast(Vec3(nan, 0, 0), Vec3(0, 0, 1)); }},
                          Case{"NaN distance", [&] { return Physics::raycast(Vec3(0), Vec3(0, 0, 1), nan); }},
                          Case{"NaN radius", [&] { return !Physics::overlapSphere(Vec3(0, 0, 5), nan).empty(); }}}) {
        SCOPED_TRACE(c.what);
        // Cleared for each case, so the count below is the one line that case's query logged.
        debugLines.clear();
        EXPECT_FALSE(c.query());
        EXPECT_EQ(debugLines.size(), 1u);
    }
}

}  // namespace
}  // namespace physics_test
