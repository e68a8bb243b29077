/*
 * Checks the forest chase: walking into a trigger sends the Grisk at the player with a looping
 * scream, and the Grisk is removed once it is near the player or past a line in x. Each test
 * builds its own scene with the Grisk at a chosen spot, then moves the player through the trigger
 * or lets frames run. The chase ends by destroying the Grisk, so griskGone() looks it up by name,
 * and the grisk and run pointers must not be used after that. The scream source is a separate
 * object and outlives it.
 */
#include <gtest/gtest.h>

#include "engine/physics/box_collider.hpp"
#include "game/story/another_world_screamer.hpp"
#include "game/story/another_world_trigger.hpp"
#include "tests/game/story/story_fixture.hpp"

namespace {

using engine::Vec3;

// The forest: the player at z = -10, the Grisk waiting at `griskAt`, and the
// trigger that sets it off at z = -20.
struct Forest {
    testing_support::LogCapture quiet;
    std::unique_ptr<story_test::StoryScene> st;
    engine::GameObject* grisk = nullptr;
    engine::Animator* run = nullptr;
    engine::AudioSource* scream = nullptr;
    game::AnotherWorldScreamer* screamer = nullptr;

    explicit Forest(Vec3 griskAt) {
        st = std::make_unique<story_test::StoryScene>([&](engine::Scene& s) {
            grisk = &s.createObject("RunningGrisk");
            grisk->transform().setPosition(griskAt);
            run = &grisk->addComponent<engine::Animator>();
            run->addState("idle", nullptr);
            // Declares the parameter that the screamer switches on, so the tests can read it back
            // with getBool.
            run->addBool("run");
            scream = &s.createObject("Scream").addComponent<engine::AudioSource>();
            scream->playWhenEnabled = false;
            // Volume and pitch start away from 1, so the later checks for 1.0 prove that the
            // screamer sets them.
            scream->setVolume(0.3f);
            scream->setPitch(2);
            screamer = &s.createObject("Screamer").addComponent<game::AnotherWorldScreamer>();
            screamer->grisk = *grisk;
            screamer->griskScream = *scream;
            screamer->griskScreamClip = story_test::clip("forest scream", 10);
            auto& t = s.createObject("Trigger");
            t.transform().setPosition({0, 1, -20});
            auto& box = t.addComponent<engine::BoxCollider>();
            box.setTrigger(true);
            box.setSize({2, 2, 2});
            t.addComponent<game::AnotherWorldTrigger>().screamer = *screamer;
        });
        screamer->player = *st->player;
    }
    bool griskGone() const { return st->f.current().find("RunningGrisk", true) == nullptr; }
};

TEST(AnotherWorldScreamer, TheTriggerSendsTheGriskRunningAtThePlayerScreamingUntilItIsClose) {
    Forest w({0, 1, 10});
    w.st->f.seconds(1);
    EXPECT_EQ(w.grisk->transform().position(), Vec3(0, 1, 10)) << "it waits for the trigger";

    w.st->moveTo({0, 1, -20});
    EXPECT_TRUE(w.screamer->griskTriggered);
    EXPECT_TRUE(w.run->getBool("run"));
    // Must hold before going on, because the next line dereferences the source's clip.
    ASSERT_TRUE(w.scream->isPlaying());
    EXPECT_EQ(w.scream->clip()->name(), "forest scream");
    EXPECT_TRUE(w.scream->loop());
    EXPECT_FLOAT_EQ(w.scream->volume(), 1.0f);
    EXPECT_FLOAT_EQ(w.scream->pitch(), 1.0f);

    // griskSpeed a step, whatever the frame rate, aimed 1.2 below the player.
    const Vec3 before = w.grisk->transform().position();
    // One frame of 0.02 s is expected to move the Grisk 0.05, which is 2.5 units a second. The aim
    // point is (0, -0.2, -20), so it sinks slightly as it runs.
    w.st->f.frame(0.02);
    const Vec3 moved = w.grisk->transform().position() - before;
    EXPECT_NEAR(glm::length(moved), 0.05f, 1e-4f);
    const Vec3 toAim = glm::normalize(Vec3(0, 1 - 1.2f, -20) - before);
    EXPECT_NEAR(glm::dot(glm::normalize(moved), toAim), 1.0f, 1e-4f);

    // It follows a player who steps aside.
    w.st->player->transform().setPosition({6, 1, -20});
    const Vec3 from = w.grisk->transform().position();
    w.st->f.frame(0.02);
    EXPECT_GT(w.grisk->transform().position().x, from.x);

    // The Grisk is some 30 units away and covers 0.05 a step, so the chase needs roughly 600
    // steps, or 12 s at 0.02 s each. The 3600 frames are just an upper limit.
    const int frames = w.st->f.framesUntil([&] { return w.griskGone(); }, 60 * 60);
    ASSERT_GT(frames, 0);
    EXPECT_TRUE(w.scream->isPlaying()) << "the scream is the scene's to stop";
}

TEST(AnotherWorldScreamer, TheGriskVanishesPastTheLineOrNearThePlayerEvenBeforeItRuns) {
    struct Case {
        Vec3 at;
        bool gone;
    };
    // Each pair brackets one limit. The x cases are over 20 units from the player, so nearness
    // cannot remove them, and the near cases have x = 0, far from the line.
    const Case cases[] = {
        {{14.5f, 1, 10}, true},    // past x = 14
        {{13.5f, 1, 10}, false},
        {{0, 1, -8.5f}, true},     // 1.5 from the player
        {{0, 1, -7.5f}, false},    // 2.5 from the player
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.at.x << " " << c.at.z);
        Forest w(c.at);
        w.st->f.seconds(0.1);
        EXPECT_EQ(w.griskGone(), c.gone);
    }
}

TEST(AnotherWorldScreamer, EnteringAgainRestartsTheScreamAndAfterTheRunTouchesNothing) {
    // Starting 50 units from the trigger keeps the Grisk running throughout: one second of chase
    // covers only about 2.5 units.
    Forest w({0, 1, 30});
    w.st->moveTo({0, 1, -20});
    w.st->f.seconds(1);
    // The scream must be well under way first, or a time below 0.1 later would not show a restart.
    ASSERT_GT(w.scream->time(), 0.5);
    w.st->moveTo({0, 1, -10});
    w.st->moveTo({0, 1, -20});
    EXPECT_LT(w.scream->time(), 0.1) << "from its beginning";

    // Past the line the Grisk is removed; walking through again starts nothing.
    w.grisk->transform().setPosition({20, 1, 0});
    w.st->f.frames(2);
    ASSERT_TRUE(w.griskGone());
    // Removing the Grisk leaves the scream playing, so it is stopped by hand. If it played again
    // after the next entry, the trigger would have started it.
    w.scream->stop();
    w.st->moveTo({0, 1, -10});
    w.st->moveTo({0, 1, -20});
    EXPECT_FALSE(w.scream->isPlaying());
}

TEST(AnotherWorldScreamer, OnlyThePlayerSetsItOff) {
    Forest w({0, 1, 10});
    auto& stray = w.st->f.current().createObject("Stray");
    stray.transform().setPosition({0, 1, -30});
    // The stray has a CharacterController and crosses from z = -30 into the trigger's box, so what
    // sets it apart is that it is not the screamer's player.
    stray.addComponent<engine::CharacterController>();
    w.st->f.frames(2);
    stray.transform().setPosition({0, 1, -20});
    w.st->f.frames(3);
    EXPECT_FALSE(w.screamer->griskTriggered);
    EXPECT_FALSE(w.scream->isPlaying());
}

}  // namespace
