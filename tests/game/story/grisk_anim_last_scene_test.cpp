/*
 * Runs the closing scene from its activation to the return to the main menu. SetUp wires the
 * finale while its object is inactive, then activates it and runs a frame, so each test begins
 * with the finale already started. The tests call showBlackScreen() and griskRun() themselves, and
 * the second one follows the clock until the menu scene has replaced the story.
 */
#include <gtest/gtest.h>

#include "game/shell/scenes.hpp"
#include "game/story/grisk_anim_last_scene.hpp"
#include "tests/game/story/story_fixture.hpp"

namespace {

// The final scene, inactive until the last door activates it, and a main menu to return to.
struct FinalScene : ::testing::Test {
    testing_support::LogCapture quiet;
    std::unique_ptr<story_test::StoryScene> st;
    engine::GameObject *lastScene = nullptr, *blackScreen = nullptr, *joysticks = nullptr;
    engine::Animator *sceneAnim = nullptr, *griskAnim = nullptr;
    game::griskAnimLastScene* finale = nullptr;

    void SetUp() override {
        st = std::make_unique<story_test::StoryScene>([&](engine::Scene& s) {
            joysticks = &s.createObject("Joysticks");
            blackScreen = &s.createObject("BlackScreen");
            blackScreen->setActive(false);
            griskAnim = &s.createObject("Grisk").addComponent<engine::Animator>();
            griskAnim->addState("idle", nullptr);
            // The parameter has to be declared on this Animator for griskRun() to set it and the
            // test to read it back.
            griskAnim->addBool("run");
            lastScene = &s.createObject("LastScene");
            lastScene->setActive(false);
            sceneAnim = &lastScene->addComponent<engine::Animator>();
            sceneAnim->setEnabled(false);
            finale = &lastScene->addComponent<game::griskAnimLastScene>();
            finale->griskAnim = *griskAnim;
            finale->blackScreen = *blackScreen;
            finale->joysticks = *joysticks;
        });
        finale->griskScream = *st->sounds;
        finale->player = *st->player;
        // The menu is made known here so that the later load has a target; the story stays the
        // current scene until then.
        st->f.scene(game::scenes::MainMenu, [](engine::Scene& s) { s.createObject("Menu"); }, false);
        // Activation comes last because it lets the finale start, and by then its references must
        // be in place.
        lastScene->setActive(true);
        st->f.frame();
    }
};

TEST_F(FinalScene, ItStartsWithARemarkAndTheJoysticksGone) {
    EXPECT_TRUE(sceneAnim->enabled());
    EXPECT_FALSE(joysticks->activeSelf()) << "deactivated, not only scaled away";
    EXPECT_EQ(st->queued(), std::vector<std::string>{"What the hell? 2 -1"});
    finale->showBlackScreen();
    EXPECT_TRUE(blackScreen->activeSelf());
}

TEST_F(FinalScene, TheGriskRunsScreamingAndTheMenuLoadsSixSecondsLater) {
    // This second shows that the six are counted from griskRun(): 6.9 seconds after activation the
    // story is still current.
    st->f.seconds(1);
    finale->griskRun();
    EXPECT_TRUE(griskAnim->getBool("run"));
    EXPECT_TRUE(st->playerSource->isPlaying());
    EXPECT_EQ(st->playerSource->clip()->name(), "grisk scream");
    st->f.seconds(5.9);
    EXPECT_EQ(st->f.current().buildIndex(), game::scenes::Story);
    st->f.seconds(0.2);
    EXPECT_EQ(st->f.current().buildIndex(), game::scenes::MainMenu);
    // The menu is looked up through current(), as the fixture's own pointers belong to the scene
    // that was left.
    EXPECT_NE(st->f.current().find("Menu"), nullptr);
}

}  // namespace
