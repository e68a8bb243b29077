/*
 * Checks what renderers report about themselves: world bounds, built-in mesh sizes, materials and
 * sprite geometry, followed by the fog formula in the render settings. The renderer tests load a
 * scene and then query components directly without running a frame, so bounds have to reflect the
 * current transforms at the moment of the call. The fog tests need no scene and capture the log to
 * check which settings cause a message.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/game_object.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "engine/render/render_settings.hpp"
#include "engine/render/sprite_renderer.hpp"
#include "tests/engine/render/render_fixture.hpp"

namespace {

using engine::Aabb;
using engine::GameObject;
using engine::Material;
using engine::MeshRenderer;
using engine::Scene;
using engine::Vec3;
using render_test::RenderFixture;

// Compares each component with a tolerance of 1e-4, because rotations leave small rounding errors;
// the label tells which case failed.
void expectNear(Vec3 a, Vec3 b, const char* what) {
    EXPECT_NEAR(a.x, b.x, 1e-4) << what;
    EXPECT_NEAR(a.y, b.y, 1e-4) << what;
    EXPECT_NEAR(a.z, b.z, 1e-4) << what;
}

using RendererTest = RenderFixture;

TEST_F(RendererTest, WorldBoundsFollowTheHierarchy) {
    MeshRenderer* r = nullptr;
    GameObject* parent = nullptr;
    load([&](Scene& s) {
        parent = &s.createObject("parent");
        parent->transform().setPosition({10, 0, 0});
        parent->transform().setLocalScale({2, 2, 2});
        GameObject& child = s.createObject("child", &parent->transform());
        child.transform().setLocalPosition({0, 1, 0});
        r = &child.addComponent<MeshRenderer>();
        // The box stands on its origin, with y from 0 to 2. The child offset makes that 1 to 3,
        // and the parent's scale of 2 makes it 2 to 6. In x, 10 plus or minus 0.5 * 2 gives 9 to
        // 11.
        r->mesh = engine::Mesh::custom("crate", {{-0.5f, 0, -0.5f}, {0.5f, 2, 0.5f}});
    });
    expectNear(r->bounds().min, {9, 2, -1}, "scaled and moved");
    expectNear(r->bounds().max, {11, 6, 1}, "scaled and moved");

    // A quarter turn about Z lays the tall box on its side.
    parent->transform().setEulerAngles({0, 0, 90});
    // Turning by 90 degrees about Z takes +Y to -X, so the height range 2 to 6 becomes x from 10 -
    // 6 = 4 to 10 - 2 = 8. The centre is therefore at 6 and the long side lies along x.
    const Aabb b = r->bounds();
    expectNear(b.size(), {4, 2, 2}, "turned");
    expectNear(b.center(), {10 - 4, 0, 0}, "turned");
}

TEST_F(RendererTest, TransformedBoxStaysAroundEveryCorner) {
    const Aabb box{{-1, -2, -3}, {1, 2, 3}};
    struct Case {
        const char* what;
        Vec3 euler, scale;
    };
    // Negative scales swap the ends of an axis: scale -2 takes x -1..1 to 2..-2. Transforming only
    // min and max would then give an inverted box.
    const Case cases[] = {
        {"yaw 45", {0, 45, 0}, {1, 1, 1}},
        {"all axes", {30, 60, 10}, {1, 1, 1}},
        {"mirrored", {0, 0, 0}, {-2, 1, 1}},
        {"mirrored and turned", {10, 200, 0}, {1, -0.5f, 3}},
    };
    for (const Case& k : cases) {
        // Read from right to left: scale, then turn, then move. Another order would also scale or
        // turn the offset.
        const engine::Mat4 m = glm::translate(engine::Mat4(1), Vec3(5, 0, 1)) *
                               glm::mat4_cast(engine::quatFromEuler(k.euler)) * glm::scale(engine::Mat4(1), k.scale);
        const Aabb t = box.transformed(m);
        // Starting inverted lets the first corner set both limits.
        Vec3 lo(INFINITY), hi(-INFINITY);
        // Bits 0, 1 and 2 of i choose max or min for x, y and z. For example, i = 5 has bits 0 and
        // 2 set and gives max x, min y, max z.
        for (int i = 0; i < 8; ++i) {
            const Vec3 corner(i & 1 ? box.max.x : box.min.x, i & 2 ? box.max.y : box.min.y,
                              i & 4 ? box.max.z : box.min.z);
            // The fourth component is 1 so that the translation applies to the point.
            const Vec3 w = Vec3(m * engine::Vec4(corner, 1));
            lo = glm::min(lo, w);
            hi = glm::max(hi, w);
        }
        expectNear(t.min, lo, k.what);  // tight: exactly the corners' box
        expectNear(t.max, hi, k.what);
    }
}

TEST_F(RendererTest, BuiltInMeshBounds) {
    struct Case {
        std::shared_ptr<engine::Mesh> mesh;
        engine::Mesh::Kind kind;
        Vec3 size;
    };
    const Case cases[] = {
        {engine::Mesh::box(), engine::Mesh::Kind::Box, {1, 1, 1}},
        {engine::Mesh::plane(), engine::Mesh::Kind::Plane, {10, 0, 10}},
        {engine::Mesh::cylinder(), engine::Mesh::Kind::Cylinder, {1, 2, 1}},
        {engine::Mesh::sphere(), engine::Mesh::Kind::Sphere, {1, 1, 1}},
    };
    for (const Case& k : cases) {
        EXPECT_EQ(k.mesh->kind, k.kind) << k.mesh->name;
        expectNear(k.mesh->bounds.size(), k.size, k.mesh->name.c_str());
        expectNear(k.mesh->bounds.center(), {0, 0, 0}, k.mesh->name.c_str());
    }
    // Compares the pointers, not the contents, so a caller may change its mesh without changing
    // another caller's.
    EXPECT_NE(engine::Mesh::box(), engine::Mesh::box()) << "each call gives a mesh of its own";
}

TEST_F(RendererTest, OwnMaterialIsACopyMadeOnce) {
    MeshRenderer *a = nullptr, *b = nullptr;
    const auto wall = Material::create("wall");
    wall->mainTexture = "bricks";
    load([&](Scene& s) {
        a = &s.createObject("a").addComponent<MeshRenderer>();
        b = &s.createObject("b").addComponent<MeshRenderer>();
        a->materials = {wall};
        b->materials = {wall};
    });
    // The first call copies the shared material and puts the copy into this renderer's slot. From
    // then on sharedMaterial returns the copy for a, while b keeps using the wall material.
    Material* own = a->material();
    ASSERT_NE(own, nullptr);
    own->mainTextureOffset = {0.25f, 0};
    own->color = {1, 0, 0, 1};
    EXPECT_EQ(a->material(), own) << "the second call does not copy again";
    // Values set before the copy carry over; the changes made above stay in the copy.
    EXPECT_EQ(own->mainTexture, "bricks");
    EXPECT_EQ(wall->mainTextureOffset, engine::Vec2(0, 0)) << "the shared one is untouched";
    EXPECT_EQ(b->sharedMaterial(), wall);
    EXPECT_EQ(a->sharedMaterial().get(), own);
}

TEST_F(RendererTest, MissingMaterialSlotGivesNullAndALine) {
    MeshRenderer* r = nullptr;
    load([&](Scene& s) { r = &s.createObject("a").addComponent<MeshRenderer>(); });
    EXPECT_EQ(r->sharedMaterial(), nullptr);
    EXPECT_EQ(r->material(0), nullptr);
    // A slot that exists but holds null must behave like a slot that does not exist.
    r->materials = {nullptr};
    EXPECT_EQ(r->material(0), nullptr);
    // Three lookups have returned null before the last one, or four in all with the repeated case
    // below zero slots counted once: yet just two lines are expected.
    EXPECT_EQ(debugLines.size(), 2u);
}

TEST_F(RendererTest, SpriteBoundsAreFlatAndSized) {
    engine::SpriteRenderer* r = nullptr;
    load([&](Scene& s) {
        r = &s.createObject("eyes").addComponent<engine::SpriteRenderer>();
        r->size = {2, 0.5f};
    });
    EXPECT_FALSE(r->hasGeometry());
    r->sprite = "glow";
    EXPECT_TRUE(r->hasGeometry());
    // Width and height come from size; the depth is zero.
    expectNear(r->bounds().size(), {2, 0.5f, 0}, "sprite");
}

// ---- fog ---------------------------------------------------------------------------------

TEST(FogTest, LinearBetweenStartAndEnd) {
    testing_support::LogCapture log;
    engine::RenderSettings fog;
    fog.fogEnabled = true;
    fog.fogStartDistance = 10;
    fog.fogEndDistance = 30;
    // Between the distances the amount is (d - 10) / (30 - 10), so 15 gives 5 / 20 = 0.25. Nearer
    // is clamped to 0 and farther to 1, and a NaN distance gives 0 without a message.
    const std::pair<float, float> cases[] = {{0, 0}, {10, 0}, {15, 0.25f}, {20, 0.5f}, {30, 1}, {500, 1}, {NAN, 0}};
    for (auto [d, amount] : cases) EXPECT_FLOAT_EQ(fog.fogAmount(d), amount) << d;
    fog.fogEnabled = false;
    EXPECT_EQ(fog.fogAmount(500), 0);
    EXPECT_TRUE(log.lines.empty());
}

TEST(FogTest, BadDistancesAreSafeAndReportedOnce) {
    testing_support::LogCapture log;
    engine::RenderSettings fog;
    fog.fogEnabled = true;
    // With the end before the start there is no ramp to interpolate over. The result has to become
    // a hard step near the end distance of 20: none at 19, full at 21.
    fog.fogStartDistance = 40;
    fog.fogEndDistance = 20;
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(fog.fogAmount(19), 0);
        EXPECT_EQ(fog.fogAmount(21), 1);
    }
    // Ten calls were made with the same bad pair, and one message is expected, so a check done for
    // every frame does not flood the log.
    EXPECT_EQ(log.lines.size(), 1u);
    fog.fogEndDistance = NAN;
    for (int i = 0; i < 5; ++i) EXPECT_EQ(fog.fogAmount(100), 0);
    // A new bad value is reported again, once, however often it is used.
    EXPECT_EQ(log.lines.size(), 2u);
}

}  // namespace
