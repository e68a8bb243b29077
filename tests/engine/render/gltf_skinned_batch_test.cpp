/*
 * Checks how skinned meshes from one glTF model end up in the render list: as instanced batches,
 * one for each sub-mesh, with each creature's bones stored once. A test loads a scene that shares
 * the fixture's model, runs frames so that the systems update, then collects the list. The checks
 * follow the same path a draw takes, from a batch's instance to its palette entry, and from there
 * to the bone matrices.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/anim/animation_system.hpp"
#include "engine/render/gltf_model.hpp"
#include "engine/render/render_list.hpp"
#include "engine/render/skinned_mesh_renderer.hpp"
#include "tests/engine/render/render_fixture.hpp"

namespace {

using engine::Animator;
using engine::GameObject;
using engine::RenderList;
using engine::Scene;
using engine::Vec3;

class SkinnedBatchTest : public render_test::RenderFixture {
protected:
    SkinnedBatchTest() { install<engine::AnimationSystem>(); }

    RenderList collect() {
        RenderList list;
        engine::collectRenderList(*engine, list);
        return list;
    }

    // GoogleTest builds a new fixture for each test, so the file is read once per test. As a
    // member it is initialised before the constructor body installs the animation system.
    const engine::GltfModel model =
        engine::readGltf("models/grisk.glb");
};

// A wave of 128 creatures, all walking but each at its own point of the stride.
TEST_F(SkinnedBatchTest, AWaveOfOneCreatureIsOneBatchPerSubMeshEachInstanceWithItsOwnPose) {
    ASSERT_FALSE(model.placeholder);
    constexpr int kCrowd = 128;
    std::vector<Animator*> animators;
    load([&](Scene& s) {
        addCamera(s, "eye", {0, 1.6f, -20});
        for (int i = 0; i < kCrowd; ++i) {
            GameObject& g = s.createObject("Grisk");
            // Sixteen to a row: creature 100 stands at x = 100 % 16 - 8 = -4 and z = 100 / 16 * 2
            // = 12.
            g.transform().setPosition({static_cast<float>(i % 16) - 8, 0, static_cast<float>(i / 16) * 2});
            auto& a = g.addComponent<Animator>();
            a.setSkeleton(model.skeleton);
            a.addSkeletalState("walk", model.clip("walk"));
            // Speeds run from 0.5 to about 1.49, so creatures that start together are at different
            // points of the clip after the frames below.
            a.setSpeed(0.5f + static_cast<float>(i) / kCrowd);
            auto& r = g.addComponent<engine::SkinnedMeshRenderer>();
            r.mesh = model.mesh;
            r.materials = model.materials;
            r.animator = a;
            animators.push_back(&a);
        }
    });
    runFrames(20);
    const RenderList list = collect();

    const size_t subMeshes = model.mesh->subMeshCount();
    ASSERT_EQ(list.batches.size(), subMeshes) << "one draw per part of the creature, however many walk";
    const size_t joints = model.skeleton->size();
    // A copy of the bones for each sub-mesh would multiply this count by subMeshes.
    ASSERT_EQ(list.bones.size(), kCrowd * joints) << "each creature's bones are stored once";
    for (const engine::RenderBatch& b : list.batches) {
        EXPECT_TRUE(b.skinned);
        EXPECT_EQ(b.instanceCount, static_cast<size_t>(kCrowd));
        EXPECT_EQ(b.material, model.materials[b.subMesh].get()) << "sub-mesh " << b.subMesh << " takes its own slot";
        // Every part of a creature reads the same pose: the instance's palette holds its animator's bones.
        for (size_t k = 0; k < b.instanceCount; k += 37) {
            // A palette entry is the index of the creature's first bone; its other joints follow
            // without gaps.
            const auto start = static_cast<size_t>(list.palettes[b.firstInstance + k]);
            // Pairing instance k with the k-th animator relies on instances keeping the order of
            // creation.
            const auto& own = animators[k]->boneMatrices();
            for (size_t j = 0; j < joints; ++j) EXPECT_EQ(list.bones[start + j], own[j]);
        }
    }
    // Without this, the comparison above could pass with palettes mixed up, because equal poses
    // would hide it.
    EXPECT_NE(animators[0]->boneMatrices()[1], animators[100]->boneMatrices()[1]) << "the poses differ";
}

TEST_F(SkinnedBatchTest, WithoutAnAnimatorTheMeshIsDrawnAsBoundAndAPlainMeshUsesItsSlots) {
    ASSERT_FALSE(model.placeholder);
    load([&](Scene& s) {
        addCamera(s, "eye", {0, 1.6f, -6});
        auto& r = s.createObject("Statue").addComponent<engine::SkinnedMeshRenderer>();
        r.mesh = model.mesh;
        r.materials = model.materials;
        // The same mesh on a plain renderer with a single slot: every part takes it.
        auto& plain = s.createObject("Cast").addComponent<engine::MeshRenderer>();
        plain.mesh = model.mesh;
        plain.materials = {model.materials[0]};
    });
    runFrames(1);
    const RenderList list = collect();
    size_t skinned = 0, plain = 0;
    for (const engine::RenderBatch& b : list.batches) {
        if (b.skinned) {
            ++skinned;
            const auto start = static_cast<size_t>(list.palettes[b.firstInstance]);
            EXPECT_EQ(list.bones[start], engine::Mat4(1.0f)) << "the bound pose";
        } else {
            ++plain;
            EXPECT_EQ(b.material, model.materials[0].get());
        }
    }
    // Both renderers share one mesh, yet each gives its own batch per sub-mesh: skinned and plain
    // draws do not merge.
    EXPECT_EQ(skinned, model.mesh->subMeshCount());
    EXPECT_EQ(plain, model.mesh->subMeshCount());
}

}  // namespace
