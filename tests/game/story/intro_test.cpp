/*
 * Steps through the opening cut-scene by calling the intro's event methods directly, in whatever
 * order a test needs. build() assembles the cast with everything the ending should switch on still
 * off, and keeps pointers to the materials so that a swap can be told from a change made in place.
 * The TV picture moves in fixed steps while the other effects are immediate, so only the drift
 * tests need the step counter. onIntroFinished() closes the sequence: it stops the drift, switches
 * the intro's object off and leaves the remarks and the objective to play out.
 */
#include "game/story/intro.hpp"

#include "engine/render/mesh_renderer.hpp"
#include "engine/render/render_settings.hpp"
#include "engine/ui/canvas.hpp"
#include "game/story/tv.hpp"
#include "tests/game/story/story_scene.hpp"

namespace {

using story_test::Queued;

// Counts the fixed steps, so the drift can be checked step by step.
struct StepCounter : engine::Component {
    int steps = 0;
    void fixedUpdate() override { ++steps; }
};

// The cut-scene's cast: lamp, phone (screen in slot 1), TV (screen in slot 0),
// the music and the UI canvas off, and the player's first child off.
struct IntroTest : story_test::StoryScene {
    game::intro* cut = nullptr;
    engine::GameObject* hands = nullptr;
    engine::GameObject* music = nullptr;
    engine::Canvas* canvas = nullptr;
    engine::MeshRenderer* phone = nullptr;
    engine::MeshRenderer* tvScreen = nullptr;
    engine::AudioSource* tvSource = nullptr;
    StepCounter* counter = nullptr;
    std::shared_ptr<engine::Material> phoneBody = engine::Material::create("phoneBody");
    std::shared_ptr<engine::Material> picture = engine::Material::create("tvPicture");

    void SetUp() override {
        build([&](engine::Scene& s) {
            // Hands is created before Second to be the earlier child; the end should wake the
            // first child alone, and Second is there to show that it stays off.
            hands = &s.createObject("Hands", &player->transform());
            s.createObject("Second", &player->transform()).setActive(false);
            hands->setActive(false);
            music = &s.createObject("Music");
            music->setActive(false);
            auto& ui = s.createObject("UI");
            canvas = &ui.addComponent<engine::Canvas>();
            canvas->setEnabled(false);
            auto& phoneObject = s.createObject("Phone");
            phone = &phoneObject.addComponent<engine::MeshRenderer>();
            phone->materials = {phoneBody, engine::Material::create("screen1")};
            auto& tvObject = s.createObject("TV");
            tvSource = &tvObject.addComponent<engine::AudioSource>();
            // Keeps the TV silent at the start, so a playing source later proves that
            // soundTvGlitch() started it.
            tvSource->playWhenEnabled = false;
            tvScreen = &tvObject.addComponent<engine::MeshRenderer>();
            tvScreen->materials = {picture};
            auto& tv = tvObject.addComponent<game::TV>();
            tv.tvButton = s.createObject("TvButton");
            tv.tvGlitch = story_test::clip("tvGlitch");
            auto& introObject = s.createObject("Intro");
            // Sits on the intro's own object, so it is stepped while the intro is and stops when
            // that object is switched off.
            counter = &introObject.addComponent<StepCounter>();
            cut = &introObject.addComponent<game::intro>();
            cut->lamp = s.createObject("Lamp");
            cut->player = *player;
            cut->phone = phoneObject;
            cut->tv = tvObject;
            cut->ui = ui;
            cut->music = *music;
            cut->screen2 = engine::Material::create("screen2");
            cut->screen3 = engine::Material::create("screen3");
            cut->tvGLitch = engine::Material::create("tvGLitch");
        });
    }
};

TEST_F(IntroTest, TheStoryStartsWithItsEvent) { EXPECT_EQ(events(), std::vector<std::string>{"Story_started"}); }

TEST_F(IntroTest, ThePhoneShowsTheSecondScreenOnlyForTwo) {
    // 2 comes first and last to show that the phone can switch back; every other number, even 0, a
    // negative or 7, gives the third screen.
    for (int number : {2, 3, 0, -2, 7, 2}) {
        SCOPED_TRACE(number);
        cut->changePhoneScreen(number);
        ASSERT_EQ(phone->materials.size(), 2u);
        EXPECT_EQ(phone->materials[0], phoneBody);
        EXPECT_EQ(phone->materials[1], number == 2 ? cut->screen2 : cut->screen3);
    }
}

TEST_F(IntroTest, TheTvPictureDriftsTowardHalfAWidthWhileTheIntroPlays) {
    const int before = counter->steps;
    f.seconds(2);
    const int steps = counter->steps - before;
    // Makes sure fixed steps really ran, as with none the drift would have nothing to prove.
    ASSERT_GT(steps, 50);
    // Each fixed step closes 0.005 of the remaining gap to 0.5: one step gives 0.0025, and a
    // hundred give about 0.197. The offset nears a half but never passes it.
    const engine::Vec2 offset = tvScreen->materials[0]->mainTextureOffset;
    // Counted from the scene's first step, one more than the counter saw before.
    const float expected = 0.5f * (1 - std::pow(0.995f, static_cast<float>(counter->steps)));
    EXPECT_NEAR(offset.x, expected, 1e-4f);
    EXPECT_FLOAT_EQ(offset.y, 0);
    EXPECT_EQ(picture->mainTextureOffset, engine::Vec2(0, 0));  // the shared picture is left alone

    cut->tvGlitch();
    // Compared at once, before a drift step can put a separate copy in the slot, as happened with
    // the first picture.
    ASSERT_EQ(tvScreen->materials[0], cut->tvGLitch);
    f.seconds(1);
    EXPECT_GT(tvScreen->materials[0]->mainTextureOffset.x, 0.0f);  // the glitch picture drifts too

    cut->onIntroFinished();
    // Taken by value, so the later comparison is with the offset at the end and not with a live
    // one.
    const engine::Vec2 atEnd = tvScreen->materials[0]->mainTextureOffset;
    f.seconds(1);
    EXPECT_EQ(tvScreen->materials[0]->mainTextureOffset, atEnd);
}

TEST_F(IntroTest, TheLampBreaksIntoFogWithItsSound) {
    const float fogBefore = engine::renderSettings(f.current()).fogEndDistance;
    // If the fog already ended at 7, the check after the break would pass without the lamp doing
    // anything.
    ASSERT_NE(fogBefore, 7.0f);
    cut->lampBreak();
    EXPECT_FLOAT_EQ(engine::renderSettings(f.current()).fogEndDistance, 7.0f);
    EXPECT_EQ(playerSource->clip()->name(), "lampBreak");
    EXPECT_TRUE(playerSource->isPlaying());
    f.frames(1);
    EXPECT_FALSE(exists("Lamp"));
    cut->lampBreak();  // a second break has no lamp left to take
    EXPECT_FLOAT_EQ(engine::renderSettings(f.current()).fogEndDistance, 7.0f);
}

TEST_F(IntroTest, NotificationAndTvNoiseComeFromTheirSources) {
    cut->soundNotification();
    EXPECT_EQ(playerSource->clip()->name(), "notification");
    EXPECT_TRUE(playerSource->isPlaying());
    cut->soundTvGlitch();
    EXPECT_EQ(tvSource->clip()->name(), "tvGlitch");
    EXPECT_TRUE(tvSource->loop());
    EXPECT_TRUE(tvSource->isPlaying());
}

TEST_F(IntroTest, ATvTurnedOffHasNoNoiseToStart) {
    // The TV is gone, and a frame has passed, before the intro reaches for it; the sound call, the
    // picture call and the drift steps after them must all cope with its absence.
    engine::destroy(*f.current().find("TV"));
    f.frames(1);
    cut->soundTvGlitch();
    cut->tvGlitch();
    f.frames(2);
    EXPECT_TRUE(log.contains("intro: no TV to sound"));
}

TEST_F(IntroTest, TheEndHandsTheSceneOverToPlay) {
    cut->onIntroFinished();
    EXPECT_TRUE(hands->activeSelf());
    EXPECT_FALSE(f.current().find("Second", true)->activeSelf());
    EXPECT_TRUE(music->activeSelf());
    EXPECT_TRUE(canvas->enabled());
    // The intro is switched off here, yet the lines and the objective still arrive over the
    // following seconds, so they must not depend on its object staying active.
    EXPECT_FALSE(cut->gameObject().activeSelf());
    EXPECT_EQ(queued(), (Queued{{"What happened?", 2, 1},
                                {"Has anyone been there?", 2, 1},
                                {"I need to find a flashlight", 2, 1},
                                {"He was in the bathroom", 2, -1}}));
    EXPECT_EQ(events(), (std::vector<std::string>{"Story_started", "Intro_passed"}));

    // One after another, never two at once: sampled at the middle of each second.
    std::vector<std::string> shown;
    for (int s = 0; s < 12; ++s) {
        f.seconds(0.5);
        // A disabled line is recorded as blank whatever text it still holds, since the player
        // would see nothing.
        shown.push_back(line->enabled() ? line->text : "");
        f.seconds(0.5);
    }
    // Sample n is taken n + 0.5 seconds after the end. The first line is up at 1.5 and 2.5, and
    // 3.5 is blank; the third and fourth lines follow each other at 7.5 to 10.5 with no blank
    // sample between them.
    const std::vector<std::string> expected{"", "What happened?", "What happened?", "",
                                            "Has anyone been there?", "Has anyone been there?", "",
                                            "I need to find a flashlight", "I need to find a flashlight",
                                            "He was in the bathroom", "He was in the bathroom", ""};
    EXPECT_EQ(shown, expected);
    EXPECT_EQ(objective->text, "Find a flashlight");
}

}  // namespace
