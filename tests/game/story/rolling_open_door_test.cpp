/*
 * Drives a sliding door through its trigger volume and its button, and reads the leaf's local z
 * after each stretch of time. Walking in shows the button, pressing it starts or reverses the
 * slide, physics steps move the leaf, and walking out hides the button and drops its listener. A
 * press therefore has to follow a move into the volume.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/physics/box_collider.hpp"
#include "engine/ui/button.hpp"
#include "game/story/rolling_open_door.hpp"
#include "tests/game/story/story_fixture.hpp"

namespace {

// A sliding door whose leaf (second child, at z 0) slides onto its fixed part
// (first child, at z 1.5), in a trigger volume the player walks into.
struct Sliding : ::testing::Test {
    testing_support::LogCapture quiet;
    std::unique_ptr<story_test::StoryScene> st;
    engine::GameObject *button = nullptr, *leaf = nullptr;
    game::RollingOpenDoor* door = nullptr;

    void SetUp() override {
        st = std::make_unique<story_test::StoryScene>([&](engine::Scene& s) {
            button = &s.createObject("doorButton");
            button->addComponent<engine::Button>();
            button->setActive(false);
            auto& o = s.createObject("SlidingDoor");
            o.transform().setPosition({0, 1, 0});
            auto& t = o.addComponent<engine::BoxCollider>();
            t.setTrigger(true);
            t.setSize({2, 2, 2});
            // Created before the leaf: the door tells the two apart by child order, and the z of
            // 1.5 becomes its endMotion.
            s.createObject("Fixed", &o.transform()).transform().setLocalPosition({0, 0, 1.5f});
            leaf = &s.createObject("Leaf", &o.transform());
            door = &o.addComponent<game::RollingOpenDoor>();
        });
    }
    float z() const { return leaf->transform().localPosition().z; }
    void press() { button->getComponent<engine::Button>()->onClick.invoke(); }
};

TEST_F(Sliding, EachPressSlidesTheLeafATenthOfTheWayAStepUntilWithinAThousandth) {
    EXPECT_EQ(door->ezdit.get(), leaf);
    EXPECT_FLOAT_EQ(door->endMotion, 1.5f);
    st->moveTo({0, 1, 0});
    ASSERT_TRUE(button->activeSelf());
    press();
    st->f.frame(0.02);
    EXPECT_NEAR(z(), 0.15f, 1e-5f);
    EXPECT_TRUE(quiet.contains("endMotion = 1.5plus 0.15"));
    // At a tenth of the remaining way per step, 1.5 * 0.9^n drops below 0.001 at n = 70, which is
    // 1.4 s of 0.02 s steps.
    st->f.seconds(3);
    EXPECT_LE(std::fabs(z() - 1.5f), 0.001f);
    const float stopped = z();
    st->f.seconds(1);
    EXPECT_EQ(z(), stopped);

    press();
    st->f.seconds(3);
    EXPECT_LE(std::fabs(z()), 0.001f);

    st->moveTo({0, 1, -10});
    EXPECT_FALSE(button->activeSelf());
    EXPECT_EQ(button->getComponent<engine::Button>()->onClick.listenerCount(), 0u);
}

TEST_F(Sliding, APressWhileMovingTurnsTheLeafBackFromWhereItIs) {
    st->moveTo({0, 1, 0});
    press();
    st->f.seconds(0.1);
    const float midway = z();
    // Needed for the last check to mean a reversal and not a leaf already at one end.
    ASSERT_GT(midway, 0.1f);
    ASSERT_LT(midway, 1.4f);
    press();
    st->f.frame(0.02);
    EXPECT_LT(z(), midway);
}

}  // namespace
