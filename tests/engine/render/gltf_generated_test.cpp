/*
 * Reads the .glb models under the content root with engine::readGltf and checks what comes back.
 * One test holds each file to broad limits and to a silent log; the other looks closely at
 * grisk.glb, sampling a clip into a pose, turning the pose into bone matrices and moving joint
 * positions with them. Both need the models on disk beforehand, as nothing here writes them.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/core/content.hpp"
#include "engine/render/gltf_model.hpp"
#include "tests/support/log_capture.hpp"

namespace {

const std::filesystem::path kModels = engine::Content::root() / "models";

TEST(GeneratedModelsTest, EveryModelReadsWithoutADebugLine) {
    testing_support::LogCapture log;
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(kModels)) {
        if (entry.path().extension() != ".glb") continue;
        ++count;
        const engine::GltfModel m = engine::readGltf("models/" + entry.path().filename().string());
        SCOPED_TRACE(entry.path().filename().string());
        EXPECT_FALSE(m.placeholder);
        EXPECT_EQ(m.materials.size(), m.mesh->subMeshCount());
        const engine::Vec3 size = m.mesh->bounds.size();
        // The sides are summed so that a flat model may pass: 0 by 0.04 by 0.04 gives 0.08.
        EXPECT_GT(size.x + size.y + size.z, 0.05f) << "something to see";
        EXPECT_LT(std::max(size.x, std::max(size.y, size.z)), 8.0f) << "nothing absurdly large";
    }
    // Without a lower limit, a directory with no models in it would pass.
    EXPECT_GE(count, 30);
    EXPECT_TRUE(log.lines.empty()) << log.text();
}

TEST(GeneratedModelsTest, TheGriskIsATallSkinnedCreatureWithGlowingEyesAndItsClips) {
    const engine::GltfModel m = engine::readGltf("models/grisk.glb");
    ASSERT_FALSE(m.placeholder);
    ASSERT_NE(m.skeleton, nullptr);
    EXPECT_GE(m.skeleton->size(), 15u);
    EXPECT_LE(m.skeleton->size(), 20u);
    EXPECT_TRUE(m.mesh->skinned());
    EXPECT_GT(m.mesh->bounds.size().y, 2.0f) << "taller than a man";
    EXPECT_LT(m.mesh->bounds.size().x, 0.9f) << "and thin";
    bool glows = false;
    for (const auto& mat : m.materials) glows |= mat->emission.r > 1;
    EXPECT_TRUE(glows) << "its eyes have light of their own";
    for (const char* clip : {"walk", "run", "bite", "hit", "fall", "die"}) {
        SCOPED_TRACE(clip);
        // Stops the test on a missing clip, since at() would throw.
        ASSERT_TRUE(m.clips.count(clip));
        EXPECT_GT(m.clips.at(clip)->length(), 0.2f);
    }
    EXPECT_TRUE(m.clips.at("walk")->loop());
    EXPECT_FALSE(m.clips.at("die")->loop());

    // Walking moves the legs: half a stride apart, the feet are apart too.
    const int ankleL = m.skeleton->find("ankle.L"), ankleR = m.skeleton->find("ankle.R");
    ASSERT_GE(ankleL, 0);
    ASSERT_GE(ankleR, 0);
    engine::Pose pose;
    std::vector<engine::Mat4> bones;
    m.clips.at("walk")->sample(*m.skeleton, 0, pose);
    m.skeleton->boneMatrices(pose, bones);
    // An inverse bind takes model space to joint space, so the last column of its inverse is where
    // the joint stood when bound.
    const auto rest = [&](int j) { return engine::Vec3(glm::inverse(m.skeleton->joints()[static_cast<size_t>(j)].inverseBind)[3]); };
    const engine::Vec3 left = engine::Vec3(bones[static_cast<size_t>(ankleL)] * engine::Vec4(rest(ankleL), 1));
    const engine::Vec3 right = engine::Vec3(bones[static_cast<size_t>(ankleR)] * engine::Vec4(rest(ankleR), 1));
    // Either foot may lead.
    EXPECT_GT(std::abs(left.z - right.z), 0.3f);
}

}  // namespace
