/*
 * Checks animation clips on their own, with no engine or animator running. Each test builds a clip
 * through its constructor, addKey and addEvent, then reads back the tracks, the events or a
 * sampled value. The fixture captures the log, so the tests can also count the lines left by input
 * that was altered or dropped.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/anim/animation_clip.hpp"
#include "engine/core/debug.hpp"
#include "tests/support/log_capture.hpp"

namespace {

using engine::AnimationClip;
using engine::Vec3;
using P = AnimationClip::Property;

class AnimationClipTest : public ::testing::Test, protected testing_support::LogCapture {};

TEST_F(AnimationClipTest, SamplesInterpolateLinearlyAndHoldAtTheEnds) {
    AnimationClip clip("sway", 2);
    // Added out of order: keys are kept by time.
    clip.addKey("", P::Position, 1.5f, {10, 0, 0});
    clip.addKey("", P::Position, 0.5f, {0, 0, 0});
    clip.addKey("", P::Position, 1.0f, {0, 4, 0});
    const AnimationClip::Track& t = clip.tracks().at(0);
    // Halfway between two keys each axis is halfway too: 1.25 lies between the keys at 1.0 and
    // 1.5, so x is 5 and y has fallen from 4 to 2.
    const std::pair<float, Vec3> cases[] = {
        {0, {0, 0, 0}},    {0.5f, {0, 0, 0}},  {0.75f, {0, 2, 0}},
        {1.0f, {0, 4, 0}}, {1.25f, {5, 2, 0}}, {1.5f, {10, 0, 0}}, {2, {10, 0, 0}},
    };
    for (auto [time, value] : cases) {
        const Vec3 v = AnimationClip::sample(t, time);
        EXPECT_NEAR(v.x, value.x, 1e-5) << time;
        EXPECT_NEAR(v.y, value.y, 1e-5) << time;
    }
}

TEST_F(AnimationClipTest, KeysGroupByPathAndProperty) {
    AnimationClip clip("walk", 1);
    clip.addKey("", P::Position, 0, {0, 0, 0})
        .addKey("legs/left", P::Rotation, 0, {0, 0, 0})
        .addKey("", P::Scale, 0, {1, 1, 1})
        .addKey("legs/left", P::Rotation, 1, {30, 0, 0})
        .addKey("legs/left", P::Rotation, 1, {45, 0, 0});  // same time: replaces
    ASSERT_EQ(clip.tracks().size(), 3u);
    // Tracks keep the order in which their first key came, so index 1 is the legs/left rotation.
    const AnimationClip::Track& leg = clip.tracks()[1];
    EXPECT_EQ(leg.path, "legs/left");
    ASSERT_EQ(leg.keys.size(), 2u);
    EXPECT_EQ(leg.keys[1].value.x, 45);
}

TEST_F(AnimationClipTest, EventsAreOrderedAndKeptWithinTheClip) {
    AnimationClip clip("attack", 1);
    clip.addEvent(0.8f, "hit").addEvent(0.2f, "swing").addEvent(0.8f, "grunt").addEvent(3, "late");
    std::vector<std::pair<float, std::string>> got;
    for (auto& e : clip.events()) got.emplace_back(e.time, e.handler);
    // Events at the same time stay in the order they were added, and one past the end is moved to
    // the clip's length, here from 3 to 1.
    EXPECT_EQ(got, (std::vector<std::pair<float, std::string>>{{0.2f, "swing"}, {0.8f, "hit"}, {0.8f, "grunt"},
                                                                {1.0f, "late"}}));
    EXPECT_EQ(lines.size(), 1u) << "the late event is reported";
}

TEST_F(AnimationClipTest, BadInputIsDroppedWithALine) {
    AnimationClip clip("broken", NAN);
    EXPECT_EQ(clip.length(), 0);
    clip.addKey("", P::Position, NAN, {1, 1, 1});
    clip.addEvent(NAN, "x");
    clip.addEvent(0, "");
    EXPECT_TRUE(clip.events().empty());
    EXPECT_TRUE(clip.tracks().empty());
    // One line each for the NaN length, the NaN key time, the NaN event time and the empty handler
    // name.
    EXPECT_EQ(lines.size(), 4u);
    AnimationClip::Track empty;
    EXPECT_EQ(AnimationClip::sample(empty, 0.5f), Vec3(0));
}

}  // namespace
