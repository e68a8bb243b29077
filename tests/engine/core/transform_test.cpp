/*
 * Checks the engine's rotation and transform math against hand-worked values. The Euler tests turn
 * angles into quaternions and compare the resulting direction vectors, then read the angles back.
 * The hierarchy test builds a scaled, turned parent with a child and follows the child's world
 * pose through a move and a detach.
 */
#include <gtest/gtest.h>

#include "engine/core/engine.hpp"
#include "tests/support/engine_fixture.hpp"

namespace {

using engine::Vec3;

void expectNear(const Vec3& a, const Vec3& b) {
    EXPECT_NEAR(a.x, b.x, 1e-4f);
    EXPECT_NEAR(a.y, b.y, 1e-4f);
    EXPECT_NEAR(a.z, b.z, 1e-4f);
}

TEST(EulerConvention, AxesTurnAsTheGameExpects) {
    struct Case {
        Vec3 euler, forward;
    };
    // Forward starts as +z; a pitch of 30 gives (0, -sin 30, cos 30) = (0, -0.5, 0.866).
    const Case cases[] = {
        {{0, 0, 0}, {0, 0, 1}},
        {{0, 90, 0}, {1, 0, 0}},    // yaw right
        {{30, 0, 0}, {0, -0.5f, 0.8660254f}},  // positive pitch looks down
        {{-90, 0, 0}, {0, 1, 0}},   // straight up
        {{0, 0, 90}, {0, 0, 1}},    // roll keeps forward
    };
    for (const Case& c : cases) expectNear(engine::forwardOf(engine::quatFromEuler(c.euler)), c.forward);
    // Roll is applied first: with roll 90 and yaw 90, right points down.
    expectNear(engine::rightOf(engine::quatFromEuler({0, 90, 90})), {0, 1, 0});
}

TEST(EulerConvention, ReadBackGivesAnglesInZeroTo360) {
    const Vec3 cases[] = {{10, 20, 30}, {-10, -20, -30}, {80, 350, 5}, {0, 720, 0}};
    for (const Vec3& e : cases) {
        const Vec3 back = engine::eulerFromQuat(engine::quatFromEuler(e));
        for (int i = 0; i < 3; ++i) {
            EXPECT_GE(back[i], 0.0f);
            EXPECT_LT(back[i], 360.0f);
        }
        // Different angle triples can describe one rotation, so directions are compared instead;
        // forward and up together fix the whole orientation.
        expectNear(engine::forwardOf(engine::quatFromEuler(back)), engine::forwardOf(engine::quatFromEuler(e)));
        expectNear(engine::upOf(engine::quatFromEuler(back)), engine::upOf(engine::quatFromEuler(e)));
    }
    expectNear(engine::eulerFromQuat(engine::quatFromEuler({-10, -20, -30})), {350, 340, 330});
}

TEST(TransformHierarchy, WorldPoseComposesAndReparentingKeepsIt) {
    testing_support::EngineFixture f;
    f.scene(0, [](engine::Scene& s) {
        auto& parent = s.createObject("parent");
        parent.transform().setPosition({10, 0, 0});
        parent.transform().setEulerAngles({0, 90, 0});
        parent.transform().setLocalScale({2, 2, 2});
        auto& child = s.createObject("child", &parent.transform());
        child.transform().setLocalPosition({0, 0, 1});
    });
    auto& child = f.current().find("child")->transform();
    // The parent's scale doubles the local (0, 0, 1) to (0, 0, 2), its yaw turns that to (2, 0,
    // 0), and its position adds 10.
    expectNear(child.position(), {12, 0, 0});
    expectNear(child.forward(), {1, 0, 0});
    child.setPosition({0, 5, 0});
    expectNear(child.position(), {0, 5, 0});
    child.setParent(nullptr);
    expectNear(child.position(), {0, 5, 0});
    // The child never set a scale or rotation of its own, so these values must be carried over
    // from the former parent.
    expectNear(child.lossyScale(), {2, 2, 2});
    expectNear(child.eulerAngles(), {0, 90, 0});
}

}  // namespace
