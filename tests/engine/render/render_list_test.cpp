/*
 * Builds small scenes and checks what collectRenderList gathers from them: instanced batches,
 * lights, fog and sprites. In most tests a load callback adds the camera and objects, then collect
 * runs one frame and fills a new RenderList, which is compared with the scene. The frame has to
 * come first, because the list is built from what the visibility stage found in it. Changes to a
 * scene therefore go before collect, and a later change needs another collect to show up.
 */
#include "engine/render/render_list.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/game_object.hpp"
#include "engine/render/light.hpp"
#include "engine/render/material.hpp"
#include "engine/render/render_settings.hpp"
#include "engine/render/sprite_renderer.hpp"
#include "tests/engine/render/render_fixture.hpp"

namespace {

using engine::GameObject;
using engine::Light;
using engine::Material;
using engine::RenderList;
using engine::Scene;
using render_test::RenderFixture;
using render_test::renderer;

class RenderListTest : public RenderFixture {
protected:
    // A box ahead of the camera drawn with `material`.
    static GameObject& boxWith(Scene& s, float x, std::shared_ptr<Material> material) {
        GameObject& o = addBox(s, "box", {x, 0, 10});
        // Replaces the whole slot list with one entry. The renderer shares ownership, so a test
        // that keeps its own pointer can compare it with the raw material pointers in the batches.
        renderer(o).materials = {std::move(material)};
        return o;
    }
    // Each call advances the engine by one frame and starts from an empty list, so calling it
    // twice in a test compares two states of the same scene.
    RenderList collect() {
        runFrames(1);  // the visibility stage decides what is seen
        RenderList list;
        engine::collectRenderList(*engine, list);
        return list;
    }
};

// Expects three batches: two stone boxes together, the sphere without a material of its own, and
// the glass box. That makes 2 + 1 + 1 = 4 instances, with the stone box at z -10 left out.
TEST_F(RenderListTest, BoxesSharingAMaterialAreOneBatchAndSeeThroughOnesComeLast) {
    auto stone = Material::create("stone");
    auto glass = Material::create("glass");
    // An alpha below 1 is what makes the material see-through.
    glass->color.a = 0.5f;
    load([&](Scene& s) {
        addCamera(s, "eye", {0, 0, 0});
        // Glass is added first on purpose for the check: coming last in the list must then result
        // from ordering by transparency, not from creation order.
        boxWith(s, -2, glass);
        boxWith(s, 0, stone);
        boxWith(s, 2, stone);
        boxWith(s, 0, stone).transform().setPosition({0, 0, -10});  // behind the camera
        // Left at the origin, the sphere surrounds the eye and still counts as seen. It has
        // another shape and no stone material, so it cannot join the stone batch.
        s.createObject("round").addComponent<engine::MeshRenderer>().mesh = engine::Mesh::sphere();
    });
    const RenderList list = collect();
    ASSERT_TRUE(list.hasCamera);
    ASSERT_EQ(list.batches.size(), 3u);
    size_t stoneBatches = 0;
    // Searches by material instead of by index, since the order among opaque batches is left open
    // here.
    for (const auto& b : list.batches)
        if (b.material == stone.get()) {
            ++stoneBatches;
            EXPECT_EQ(b.instanceCount, 2u) << "the box behind the camera is not drawn";
            EXPECT_EQ(b.geometry, engine::GeometryKey{engine::Mesh::Kind::Box});
        }
    EXPECT_EQ(stoneBatches, 1u);
    EXPECT_EQ(list.batches.back().material, glass.get());
    EXPECT_TRUE(list.batches.back().transparent);
    EXPECT_EQ(list.instances.size(), 4u);
    // Each batch's run of matrices holds its own instances.
    const auto& first = list.batches.front();
    EXPECT_EQ(first.firstInstance, 0u);
    // The instance array is shared by all batches, so the second run must start where the first
    // ends: at 2 if stone comes first, at 1 if the sphere does.
    EXPECT_EQ(list.batches[1].firstInstance, first.instanceCount);
}

// The two custom meshes have the same points and still need different keys, or one would be drawn
// with the other's geometry. Two separate box() meshes must compare equal, because batching of
// built-in shapes depends on the kind alone.
TEST_F(RenderListTest, CustomMeshesKeepTheirOwnGeometryAndShapesShareByKind) {
    const auto a = engine::Mesh::custom("crate", {{-1, -1, -1}, {1, 1, 1}});
    const auto b = engine::Mesh::custom("barrel", {{-1, -1, -1}, {1, 1, 1}});
    EXPECT_NE(engine::GeometryKey::of(*a), engine::GeometryKey::of(*b));
    EXPECT_EQ(engine::GeometryKey::of(*engine::Mesh::box()), engine::GeometryKey::of(*engine::Mesh::box()));
    EXPECT_NE(engine::GeometryKey::of(*engine::Mesh::box()), engine::GeometryKey::of(*engine::Mesh::plane()));
}

TEST_F(RenderListTest, LightsAreTheEnabledOnesUpToTheShaderLimit) {
    Light* off = nullptr;
    load([&](Scene& s) {
        addCamera(s, "eye", {0, 0, 0});
        // Created before the lamps and of another type, so if it wrongly took a slot the type
        // check below would notice.
        off = &s.createObject("off").addComponent<Light>();
        off->type = Light::Type::Spot;
        for (int i = 0; i < 10; ++i) {
            auto& l = s.createObject("lamp").addComponent<Light>();
            l.intensity = 2;
            l.color = {1, 0.5f, 0, 1};
        }
    });
    off->setEnabled(false);
    const RenderList list = collect();
    ASSERT_EQ(list.lights.size(), RenderList::kMaxLights);
    for (const auto& l : list.lights) {
        EXPECT_EQ(l.type, Light::Type::Point);
        // Colour (1, 0.5, 0) times intensity 2 gives (2, 1, 0); values above 1 are kept, not
        // clamped.
        EXPECT_EQ(l.color, engine::Vec3(2, 1, 0)) << "colour times intensity";
    }
}

// With more lights than the shaders take, the lamps of rooms out of sight
// give way to the one the player carries and those in view; the chosen keep
// their creation order.
TEST_F(RenderListTest, WithTooManyLightsThoseReachingTheViewAreKept) {
    load([&](Scene& s) {
        addCamera(s, "eye", {0, 0, 0});
        const auto lamp = [&](const char* name, engine::Vec3 at, float range, Light::Type type = Light::Type::Point) {
            GameObject& o = s.createObject(name);
            o.transform().setPosition(at);
            auto& l = o.addComponent<Light>();
            l.type = type;
            l.range = range;
            // The object count grows with each lamp, so each gets its own intensity, which later
            // serves as its identity.
            l.intensity = 1 + static_cast<float>(s.objectCount()) / 100;  // tells them apart
        };
        // These stand at z -40 to -65 with range 5, so the nearest reaches no further than z -35.
        // Being created first, they would fill six of the eight places if the list were simply cut
        // off.
        for (int i = 0; i < 6; ++i) lamp("behind", {0, 0, -40.0f - 5 * i}, 5);  // out of sight and reach
        lamp("inView", {2, 0, 15}, 5);
        // A directional light has no place that matters, so neither its range of 0 nor its
        // position above the camera may exclude it.
        lamp("moon", {0, 50, 0}, 0, Light::Type::Directional);
        // Stands behind the eye, but from z -3 a range of 6 reaches to z 3, in front of it.
        lamp("reachesIntoView", {0, 0, -3}, 6);
        for (int i = 0; i < 4; ++i) lamp("farAhead", {0, 0, 60.0f + 20 * i}, 8);
        lamp("flashlight", {0, 0, 0}, 13, Light::Type::Spot);
    });
    const RenderList list = collect();
    ASSERT_EQ(list.lights.size(), RenderList::kMaxLights);
    std::vector<float> kept;
    // The listed colour is already multiplied by intensity. The lamps keep their default colour,
    // so the red channel gives back the intensity that identifies them.
    for (const auto& l : list.lights) kept.push_back(l.color.r);
    const auto intensityOf = [&](const char* name) {
        return current().find(name)->getComponent<Light>()->intensity;
    };
    std::vector<float> want = {intensityOf("inView"), intensityOf("moon"), intensityOf("reachesIntoView")};
    // Four lamps share this name, so a lookup by name is not enough; walking the objects adds them
    // in creation order, between the lights before and the flashlight after.
    for (GameObject* o : current().objects())
        if (o->name == "farAhead") want.push_back(o->getComponent<Light>()->intensity);
    want.push_back(intensityOf("flashlight"));
    EXPECT_EQ(kept, want) << "in view or reaching it, in creation order; the six behind dropped";
}

TEST_F(RenderListTest, FogComesFromTheScenesSettingsAndOnlyWhenDrawable) {
    struct Case {
        float start, end;
        bool drawn;
    };
    for (const Case c : {Case{0, 60, true}, Case{0, NAN, false}, Case{INFINITY, 10, false}}) {
        load([&](Scene& s) {
            addCamera(s, "eye", {0, 0, 0});
            engine::RenderSettings& look = engine::renderSettings(s);
            // Fog is switched on in every case, so the distances alone decide whether it is drawn.
            look.fogEnabled = true;
            look.fogStartDistance = c.start;
            look.fogEndDistance = c.end;
            look.fogColor = {0.1f, 0.2f, 0.3f, 1};
        });
        const RenderList list = collect();
        EXPECT_EQ(list.fog, c.drawn) << c.start << ".." << c.end;
        // The colour is filled in even when the distances rule fog out.
        EXPECT_EQ(list.fogColor, engine::Vec3(0.1f, 0.2f, 0.3f));
    }
}

TEST_F(RenderListTest, WithoutACameraNothingIsGathered) {
    load([&](Scene& s) { boxWith(s, 0, Material::create("stone")); });
    const RenderList list = collect();
    EXPECT_FALSE(list.hasCamera);
    EXPECT_TRUE(list.batches.empty());
}

TEST_F(RenderListTest, SeenSpritesAreListedFarToNearWithTheirColourAndHiddenOnesLeftOut) {
    engine::SpriteRenderer* far = nullptr;
    load([&](Scene& s) {
        addCamera(s, "eye", {0, 0, 0});
        auto add = [&](const char* name, float z, const char* sprite) -> engine::SpriteRenderer& {
            GameObject& o = s.createObject(name);
            o.transform().setPosition({0, 0, z});
            auto& r = o.addComponent<engine::SpriteRenderer>();
            r.sprite = sprite;
            return r;
        };
        // Added nearest first, the opposite of the expected order, so the list has to be sorted by
        // distance: 9 before 3.
        add("near", 3, "circle").color = {1, 0, 0, 0.5f};
        far = &add("far", 9, "circle");
        add("behind", -5, "circle");
        add("blank", 5, "");
    });
    RenderList list = collect();
    ASSERT_EQ(list.sprites.size(), 2u);
    EXPECT_FLOAT_EQ(list.sprites[0].distance, 9);
    EXPECT_FLOAT_EQ(list.sprites[1].distance, 3);
    EXPECT_EQ(list.sprites[1].color, engine::Vec4(1, 0, 0, 0.5f));
    EXPECT_EQ(*list.sprites[1].sprite, "circle");
    EXPECT_TRUE(list.batches.empty()) << "a sprite is no mesh";
    far->setEnabled(false);
    list = collect();
    EXPECT_EQ(list.sprites.size(), 1u);
}

TEST_F(RenderListTest, ASpotLightsConeAndSoftEdgeAreClampedAndLitInLinearLight) {
    load([&](Scene& s) {
        addCamera(s, "eye", {0, 0, 0});
        auto& torch = s.createObject("torch").addComponent<Light>();
        torch.type = Light::Type::Spot;
        torch.spotAngle = 60;
        torch.spotSoftness = 0.5f;
        torch.color = {0.5f, 1, 0, 1};
        auto& odd = s.createObject("odd").addComponent<Light>();
        odd.type = Light::Type::Point;
        // A NaN angle and a softness far above 1 must not reach the shader as they are.
        odd.spotAngle = NAN;
        odd.spotSoftness = 7;
    });
    const RenderList list = collect();
    ASSERT_EQ(list.lights.size(), 2u);
    const auto& t = list.lights[0];
    // The angle is the full cone: 60 degrees gives a half angle of 30. Softness 0.5 then softens
    // the outer half of it, leaving an inner half angle of 30 * (1 - 0.5) = 15.
    EXPECT_NEAR(t.cosHalfAngle, std::cos(30.0f * 3.14159265f / 180), 1e-5f);
    EXPECT_NEAR(t.cosInnerHalfAngle, std::cos(15.0f * 3.14159265f / 180), 1e-5f);
    // sRGB 0.5 is a fifth of the light of 1.
    EXPECT_NEAR(t.linearColor.r, 0.214f, 0.002f);
    EXPECT_FLOAT_EQ(t.linearColor.g, 1);
    EXPECT_TRUE(t.shadows);
    const auto& o = list.lights[1];
    EXPECT_FALSE(o.shadows) << "point lights get no shadow map";
    EXPECT_TRUE(std::isfinite(o.cosHalfAngle));
    // This also fails for NaN, since a comparison with NaN is false.
    EXPECT_LE(o.cosInnerHalfAngle, 1.0f);
}

}  // namespace
