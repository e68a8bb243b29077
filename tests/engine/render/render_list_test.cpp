#include "engine/render/render_list.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/game_object.hpp"
#include "engine/render/light.hpp"
#include "engine/render/material.hpp"
#include "engine/render/render_settings.hpp"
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
        renderer(o).materials = {std::move(material)};
        return o;
    }
    RenderList collect() {
        runFrames(1);  // the visibility stage decides what is seen
        RenderList list;
        engine::collectRenderList(*engine, list);
        return list;
    }
};

TEST_F(RenderListTest, BoxesSharingAMaterialAreOneBatchAndSeeThroughOnesComeLast) {
    auto stone = Material::create("stone");
    auto glass = Material::create("glass");
    glass->color.a = 0.5f;
    load([&](Scene& s) {
        addCamera(s, "eye", {0, 0, 0});
        boxWith(s, -2, glass);
        boxWith(s, 0, stone);
        boxWith(s, 2, stone);
        boxWith(s, 0, stone).transform().setPosition({0, 0, -10});  // behind the camera
        s.createObject("round").addComponent<engine::MeshRenderer>().mesh = engine::Mesh::sphere();
    });
    const RenderList list = collect();
    ASSERT_TRUE(list.hasCamera);
    ASSERT_EQ(list.batches.size(), 3u);
    size_t stoneBatches = 0;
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
    EXPECT_EQ(list.batches[1].firstInstance, first.instanceCount);
}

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
        EXPECT_EQ(l.color, engine::Vec3(2, 1, 0)) << "colour times intensity";
    }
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
            look.fogEnabled = true;
            look.fogStartDistance = c.start;
            look.fogEndDistance = c.end;
            look.fogColor = {0.1f, 0.2f, 0.3f, 1};
        });
        const RenderList list = collect();
        EXPECT_EQ(list.fog, c.drawn) << c.start << ".." << c.end;
        EXPECT_EQ(list.fogColor, engine::Vec3(0.1f, 0.2f, 0.3f));
    }
}

TEST_F(RenderListTest, WithoutACameraNothingIsGathered) {
    load([&](Scene& s) { boxWith(s, 0, Material::create("stone")); });
    const RenderList list = collect();
    EXPECT_FALSE(list.hasCamera);
    EXPECT_TRUE(list.batches.empty());
}

}  // namespace
