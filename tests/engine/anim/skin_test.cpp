/*
 * Checks how joint poses become bone matrices, first from poses written by hand, then from a
 * sampled clip, then from an animator fading between states. The early tests call Skeleton and
 * SkeletalClip directly; the later ones step an Animator through the fixture's frames and read its
 * pose or bone matrices back. Most use one three-joint arm that bends about Z, so expected places
 * and angles can be worked out by hand.
 */
#include <gtest/gtest.h>

#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/anim/skeletal_clip.hpp"
#include "engine/anim/skeleton.hpp"
#include "tests/engine/anim/anim_fixture.hpp"

namespace {

using engine::Animator;
using engine::JointPose;
using engine::Mat4;
using engine::Pose;
using engine::Quat;
using engine::Scene;
using engine::SkeletalClip;
using engine::Skeleton;
using engine::Vec3;
using engine::Vec4;

constexpr float kPi = 3.14159265358979f;

// A clip's keys are Vec4 whatever they animate, so a rotation is packed with w last: 90 degrees
// about Z is about (0, 0, 0.707, 0.707). The axis must have length 1.
Vec4 quatValue(float degrees, Vec3 axis) {
    const Quat q = glm::angleAxis(degrees * kPi / 180.0f, axis);
    return {q.x, q.y, q.z, q.w};
}

// An upright arm: a shoulder at the origin, an elbow 1 up, a hand 1 above that,
// bound where they stand (each inverse bind undoes the joint's rest place).
std::shared_ptr<Skeleton> arm() {
    std::vector<Skeleton::Joint> joints(3);
    joints[0].name = "shoulder";
    joints[1] = {"elbow", 0, {Vec3(0, 1, 0)}, glm::translate(Mat4(1), Vec3(0, -1, 0))};
    // The place is measured from the parent but the inverse bind from the origin: the hand is 1
    // above the elbow and 2 above the origin, hence -2.
    joints[2] = {"hand", 1, {Vec3(0, 1, 0)}, glm::translate(Mat4(1), Vec3(0, -2, 0))};
    return std::make_shared<Skeleton>(joints);
}

Vec3 moved(const Mat4& bone, Vec3 bindPlace) { return Vec3(bone * engine::Vec4(bindPlace, 1)); }

void expectNear(Vec3 got, Vec3 want, const char* what) {
    EXPECT_NEAR(got.x, want.x, 1e-4) << what;
    EXPECT_NEAR(got.y, want.y, 1e-4) << what;
    EXPECT_NEAR(got.z, want.z, 1e-4) << what;
}

TEST(SkeletonTest, RestPoseGivesIdentityBonesAndABentElbowMovesOnlyWhatHangsFromIt) {
    const auto skeleton = arm();
    std::vector<Mat4> bones;
    skeleton->boneMatrices(skeleton->restPose(), bones);
    ASSERT_EQ(bones.size(), 3u);
    for (const Mat4& b : bones) expectNear(moved(b, {0.3f, 1.7f, -0.2f}), {0.3f, 1.7f, -0.2f}, "rest pose");

    // The elbow turned 90 degrees about Z: the forearm points along -X.
    Pose pose = skeleton->restPose();
    pose[1].rotation = glm::angleAxis(kPi / 2, Vec3(0, 0, 1));
    skeleton->boneMatrices(pose, bones);
    expectNear(moved(bones[0], {0, 0.5f, 0}), {0, 0.5f, 0}, "the upper arm stays");
    expectNear(moved(bones[1], {0, 1, 0}), {0, 1, 0}, "the elbow turns in place");
    expectNear(moved(bones[1], {0, 1.5f, 0}), {-0.5f, 1, 0}, "the forearm swings");
    expectNear(moved(bones[2], {0, 2, 0}), {-1, 1, 0}, "the hand follows its parent");

    // The shoulder raised and scaled: everything below it carries both.
    pose[0].translation = Vec3(0, 2, 0);
    pose[0].scale = Vec3(2);
    skeleton->boneMatrices(pose, bones);
    // The elbow is still bent, which puts the hand at (-1, 1, 0). The shoulder doubles that to
    // (-2, 2, 0) and then lifts it by 2; lifting before scaling would give a height of 6.
    expectNear(moved(bones[2], {0, 2, 0}), {-2, 4, 0}, "parent scale and lift reach the hand");
}

TEST(SkeletonTest, ParentAfterItsChildBecomesARootAndAPoseOfTheWrongSizeIsTheRest) {
    std::vector<Skeleton::Joint> joints(2);
    // The two joints name each other as parent. The link from 0 forward to 1 is the one cut, which
    // also breaks the circle.
    joints[0] = {"a", 1, {Vec3(5, 0, 0)}, Mat4(1)};
    joints[1] = {"b", 0, {Vec3(0, 1, 0)}, Mat4(1)};
    const Skeleton s(joints);
    EXPECT_EQ(s.joints()[0].parent, -1);
    std::vector<Mat4> bones;
    // Seven joint poses for two joints. With the rest used instead, b stands at (5, 0, 0) + (0, 1,
    // 0).
    s.boneMatrices(Pose(7), bones);
    expectNear(moved(bones[1], {0, 0, 0}), {5, 1, 0}, "the rest pose stands in");
    EXPECT_EQ(s.find("b"), 1);
    EXPECT_EQ(s.find("tail"), -1);
}

TEST(SkeletalClipTest, SamplesLinearStepAndRotationChannelsAndHoldsTheEnds) {
    const auto skeleton = arm();
    std::vector<SkeletalClip::Channel> channels;
    channels.push_back({0, SkeletalClip::Path::Translation, SkeletalClip::Interpolation::Linear, {0, 1},
                        {Vec4(0, 0, 0, 0), Vec4(0, 0, 4, 0)}});
    channels.push_back({1, SkeletalClip::Path::Rotation, SkeletalClip::Interpolation::Linear, {0, 1},
                        {quatValue(0, {0, 0, 1}), quatValue(90, {0, 0, 1})}});
    channels.push_back({2, SkeletalClip::Path::Scale, SkeletalClip::Interpolation::Step, {0, 0.5f, 1},
                        {Vec4(1, 1, 1, 0), Vec4(3, 3, 3, 0), Vec4(5, 5, 5, 0)}});
    // Keys out of order and a joint the skeleton lacks: neither moves anything.
    channels.push_back({1, SkeletalClip::Path::Translation, SkeletalClip::Interpolation::Linear, {1, 0},
                        {Vec4(9), Vec4(9)}});
    channels.push_back({12, SkeletalClip::Path::Translation, SkeletalClip::Interpolation::Linear, {0}, {Vec4(9)}});
    const SkeletalClip clip("reach", channels);
    EXPECT_FLOAT_EQ(clip.length(), 1) << "the last key gives the length";
    // Five went in. The channel with its keys out of order is dropped on construction; the one for
    // joint 12 stays, as the clip is built without a skeleton, and is passed over when sampling.
    EXPECT_EQ(clip.channels().size(), 4u);

    struct Case {
        float time, z, elbowDegrees, handScale;
    };
    // Times outside the keys take the first or last one. At 0.25 the linear channels give 4 * 0.25
    // = 1 and 90 * 0.25 = 22.5, while the stepped scale keeps 1 until its key at 0.5.
    const Case cases[] = {{-1, 0, 0, 1}, {0.25f, 1, 22.5f, 1}, {0.5f, 2, 45, 3}, {0.75f, 3, 67.5f, 3}, {2, 4, 90, 5}};
    Pose pose;
    for (const Case& c : cases) {
        clip.sample(*skeleton, c.time, pose);
        SCOPED_TRACE(c.time);
        EXPECT_NEAR(pose[0].translation.z, c.z, 1e-4);
        // The turn must be even: blending the two quaternions and normalising would give about
        // 21.6 degrees at 0.25, outside the tolerance.
        EXPECT_NEAR(glm::degrees(glm::angle(pose[1].rotation)), c.elbowDegrees, 1e-2);
        EXPECT_NEAR(pose[2].scale.x, c.handScale, 1e-4);
        expectNear(pose[1].translation, {0, 1, 0}, "an unanimated part keeps its rest");
    }
}

// ---- the animator's skeletal states -------------------------------------------------------

std::shared_ptr<SkeletalClip> elbowAt(const char* name, float degrees, float length, bool loop) {
    // One stepped key holds the elbow still for the whole clip, so its angle changes through a
    // fade or a new state. The length is passed in because a lone key at 0 cannot supply it.
    return std::make_shared<SkeletalClip>(
        name,
        std::vector<SkeletalClip::Channel>{{1, SkeletalClip::Path::Rotation, SkeletalClip::Interpolation::Step,
                                            {0}, {quatValue(degrees, {0, 0, 1})}}},
        length, loop);
}

float elbowDegrees(const Animator& a) { return glm::degrees(glm::angle(a.pose()[1].rotation)); }

using SkinnedAnimatorTest = anim_test::AnimFixture;

TEST_F(SkinnedAnimatorTest, EnteringAStateFadesThePoseOverTheCrossfade) {
    load([](Scene&, Animator& a) {
        a.setSkeleton(arm());
        a.setCrossfade(0.5f);
        a.addSkeletalState("walk", elbowAt("walk", 0, 1, true));
        a.addSkeletalState("bite", elbowAt("bite", 80, 1, true));
        a.addBool("attack");
        a.addTransition("walk", "bite", "attack");
    });
    ASSERT_EQ(animator->boneMatrices().size(), 3u) << "bone matrices exist before the first step";
    seconds(1);
    EXPECT_NEAR(elbowDegrees(*animator), 0, 1e-3);
    animator->setBool("attack", true);
    seconds(0.25);
    // Half the fade gives half of 80 degrees. One frame of 1/60 second moves the elbow about 2.7
    // degrees, so the tolerance of 3 covers a frame either way.
    EXPECT_NEAR(elbowDegrees(*animator), 40, 3) << "half-way through the fade";
    seconds(0.5);
    EXPECT_NEAR(elbowDegrees(*animator), 80, 1e-2) << "the fade is over";
    // The palette follows the pose: the hand hangs off the bent elbow.
    const Vec3 hand = moved(animator->boneMatrices()[2], {0, 2, 0});
    EXPECT_NEAR(hand.x, -std::sin(80 * kPi / 180), 1e-3);
}

// The pose is worked out when read; one read at the end must give what reading
// after every step gives, through fades that are entered half-way through
// another fade and a state re-entered while it fades in.
TEST_F(SkinnedAnimatorTest, APoseReadLateIsThePoseReadEveryStep) {
    const auto build = [](Animator& a) {
        a.setSkeleton(arm());
        a.setCrossfade(0.3f);
        a.addSkeletalState("walk", elbowAt("walk", 10, 1, true));
        a.addSkeletalState("bite", elbowAt("bite", 80, 0.5f, false));
        a.addSkeletalState("hit", elbowAt("hit", -40, 0.2f, false));
        a.addExitTransition("bite", "walk");
        a.addExitTransition("hit", "walk");
    };
    Animator* unread = nullptr;
    load([&](Scene& s, Animator& a) {
        build(a);
        unread = &s.createObject("unseen").addComponent<Animator>();
        build(*unread);
    });
    // Each entry waits, then plays a state. With fades of 0.3 seconds, hit breaks in a third of
    // the way into bite's fade. During the 0.6 wait bite ends at 0.5 and leaves for walk, so the
    // next hit lands inside that fade too.
    const std::vector<std::pair<double, const char*>> script = {
        {0.4, "bite"}, {0.1, "hit"}, {0.05, "bite"}, {0.1, "bite"}, {0.6, "hit"}, {0.15, nullptr}};
    for (const auto& [wait, next] : script) {
        // Adding 0.5 rounds to the nearest frame, so a product just under 6 is not cut to 5.
        for (int i = 0; i < static_cast<int>(wait * 60 + 0.5); ++i) {
            frames(1);
            (void)animator->boneMatrices();  // this one is read every step
        }
        SCOPED_TRACE(next ? next : "end");
        for (size_t j = 0; j < 3; ++j) {
            // The second animator is read here after a whole wait, 24 frames in the first round.
            // The angle has no direction, -40 degrees reading as 40; the matrix columns below tell
            // such turns apart.
            EXPECT_NEAR(glm::angle(unread->pose()[j].rotation), glm::angle(animator->pose()[j].rotation), 1e-5) << j;
            for (int c = 0; c < 4; ++c)
                expectNear(Vec3(unread->boneMatrices()[j][c]), Vec3(animator->boneMatrices()[j][c]), "bone matrix");
        }
        if (next) {
            animator->play(next);
            unread->play(next);
        }
    }
}

TEST_F(SkinnedAnimatorTest, AOneShotClipReturnsByItsExitTransitionAndWithoutFadeCuts) {
    load([](Scene&, Animator& a) {
        a.setSkeleton(arm());
        a.setCrossfade(0);
        a.addSkeletalState("walk", elbowAt("walk", 10, 1, true));
        a.addSkeletalState("hit", elbowAt("hit", 60, 0.3f, false));
        a.addExitTransition("hit", "walk");
    });
    seconds(0.2);
    animator->play("hit");
    frames(1);
    EXPECT_NEAR(elbowDegrees(*animator), 60, 1e-2) << "a crossfade of 0 cuts";
    seconds(0.2);
    // The hit clip lasts 0.3 seconds: about 0.22 have passed here, and about 0.42 at the next
    // check.
    EXPECT_EQ(animator->currentState(), "hit");
    seconds(0.2);
    EXPECT_EQ(animator->currentState(), "walk");
    frames(1);
    EXPECT_NEAR(elbowDegrees(*animator), 10, 1e-2);
}

}  // namespace
