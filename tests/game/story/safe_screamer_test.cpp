/*
 * Plays the scare at the opened safe one stage at a time. The fixture builds the house with the
 * screamer inactive, and activate() lets its start run; after that the tests call its stage
 * methods by hand and advance time by physics steps or seconds. Door, camera, Grisk and shot are
 * each set off by a call of their own, while startDeath() begins the wait that ends in the other
 * world and removes the screamer. The `screamer` pointer must not be used after that.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>

#include "engine/render/render_settings.hpp"
#include "engine/ui/pointer_event_data.hpp"
#include "game/stalker/noise.hpp"
#include "game/story/safe_screamer.hpp"
#include "tests/game/story/story_fixture.hpp"

namespace {

using engine::Vec3;

// Stands in for the safe: the screamer only destroys it.
struct SafeProp : engine::Component {};

// The door's swing writes one line a step: "safe" and its yaw.
size_t swingLines(const testing_support::LogCapture& log) {
    // The length test keeps l[4] in range, and the cast is needed because isdigit is undefined for
    // negative chars. Asking for a digit keeps out other lines that begin with "safe" and go on
    // with a letter or a space.
    return static_cast<size_t>(std::count_if(log.lines.begin(), log.lines.end(), [](const std::string& l) {
        return l.size() > 4 && l.compare(0, 4, "safe") == 0 && std::isdigit(static_cast<unsigned char>(l[4]));
    }));
}

// In radians. Rounding can push the dot product of two unit vectors just past 1, where acos gives
// NaN, hence the clamp; neither vector may have zero length.
float angleBetween(Vec3 a, Vec3 b) {
    return std::acos(glm::clamp(glm::dot(glm::normalize(a), glm::normalize(b)), -1.0f, 1.0f));
}

// The house at the opened safe, the player facing away from the Grisk, the
// screamer not yet active (the safe activates it).
struct SafeScreamerTest : ::testing::Test {
    testing_support::LogCapture quiet;
    std::unique_ptr<story_test::StoryScene> st;
    game::SafeScreamer* screamer = nullptr;
    engine::GameObject *head = nullptr, *door = nullptr, *blackScreen = nullptr, *fireBtn = nullptr;
    engine::GameObject *joysticks = nullptr, *anotherWorld = nullptr, *environment = nullptr, *safe = nullptr;
    engine::AudioSource *music = nullptr, *shotSource = nullptr, *scream = nullptr;
    engine::Animator* griskAnim = nullptr;
    game::Noise* noise = nullptr;

    void SetUp() override {
        st = std::make_unique<story_test::StoryScene>([&](engine::Scene& s) {
            head = &s.createObject("GriskHead");
            head->transform().setPosition({0, 1.6f, -15});  // behind the player
            auto& grisk = s.createObject("Grisk");
            griskAnim = &grisk.addComponent<engine::Animator>();
            griskAnim->addState("idle", nullptr);
            griskAnim->addBool("run");
            scream = &grisk.addComponent<engine::AudioSource>();
            scream->setClip(story_test::clip("scream"));
            // Off, so that startGriskAnim() turning it on is what makes it play.
            scream->setEnabled(false);
            auto& m = s.createObject("Music");
            music = &m.addComponent<engine::AudioSource>();
            music->setClip(story_test::clip("house music", 60));
            music->setLoop(true);
            shotSource = &s.createObject("ShotSource").addComponent<engine::AudioSource>();
            shotSource->playWhenEnabled = false;
            safe = &s.createObject("Safe");
            auto& safeProp = safe->addComponent<SafeProp>();
            door = &s.createObject("SafeDoor", &safe->transform());
            blackScreen = &s.createObject("BlackScreen");
            blackScreen->setActive(false);
            fireBtn = &s.createObject("FireButton");
            fireBtn->setActive(false);
            joysticks = &s.createObject("Joysticks");
            joysticks->transform().setLocalScale({0, 0, 0});
            anotherWorld = &s.createObject("Forest");
            anotherWorld->setActive(false);
            environment = &s.createObject("House");
            noise = &s.createObject("NoiseCam").addComponent<game::Noise>();

            auto& o = s.createObject("SafeScreamer");
            // Turned off before the component is added, so the frames run during setup do not
            // start the screamer before its fields are filled.
            o.setActive(false);
            screamer = &o.addComponent<game::SafeScreamer>();
            screamer->griskHead = *head;
            screamer->audioSource = *shotSource;
            screamer->shot = story_test::clip("shot", 0.5);
            screamer->music = *music;
            screamer->forestSound = story_test::clip("forest", 60);
            screamer->griskAnim = *griskAnim;
            screamer->blackScreen = *blackScreen;
            screamer->fireBtn = *fireBtn;
            // The handle names the component, not its object, which is why the end removes
            // SafeProp and leaves "Safe" standing.
            screamer->safe = engine::Handle<engine::Component>(&safeProp);
            screamer->safeDoor = *door;
            screamer->joysticks = *joysticks;
            screamer->anotherWorld = *anotherWorld;
            screamer->environment = *environment;
            screamer->noise = *noise;
            screamer->griskScream = *scream;
        });
        // Camera and player can be reached through `st` only once the story scene is complete;
        // inside the callback it is still null.
        screamer->cam = *st->camera;
        screamer->player = *st->player;
        st->player->transform().setPosition({0, 1, -10});
        st->f.frames(2);
    }

    void activate() {
        screamer->gameObject().setActive(true);
        st->f.frame();
    }
    // One frame that runs exactly one physics step.
    void step() { st->f.frame(0.02); }
};

TEST_F(SafeScreamerTest, ItsStartThickensTheFogStopsTheMusicAndScreams) {
    ASSERT_TRUE(music->isPlaying());
    activate();
    EXPECT_FLOAT_EQ(engine::renderSettings(st->f.current()).fogEndDistance, 15.0f);
    EXPECT_FALSE(music->isPlaying());
    EXPECT_TRUE(st->playerSource->isPlaying());
    EXPECT_EQ(st->playerSource->clip()->name(), "safe screamer");
    // The pitch is the fixture's safeSCreamerSoundSpeed, set on the player's SoundPlayer.
    EXPECT_FLOAT_EQ(st->playerSource->pitch(), 0.8f);
}

TEST_F(SafeScreamerTest, TheSafeDoorSwingsForNineteenStepsAndStopsPast260) {
    activate();
    screamer->setOpenSafe();
    int steps = 0;
    // The cap makes a door that does not stop fail the count below instead of hanging the test.
    while (screamer->openSafe && steps < 100) {
        step();
        ++steps;
    }
    // Each step takes 5.5 degrees off the yaw. After 18 steps it is 360 - 99 = 261, still above
    // 260; the nineteenth brings 255.5 and ends the swing.
    EXPECT_EQ(steps, 19);
    EXPECT_NEAR(door->transform().eulerAngles().y, 360 - 19 * 5.5f, 1e-3f);
    EXPECT_EQ(swingLines(quiet), 19u);
    step();
    EXPECT_NEAR(door->transform().eulerAngles().y, 360 - 19 * 5.5f, 1e-3f) << "the open door stays";

    // Asked again once open, it turns one more step and stops itself.
    screamer->setOpenSafe();
    step();
    step();
    EXPECT_FALSE(screamer->openSafe);
    // 360 - 110 = 250: of the two steps just run, only one turned the door.
    EXPECT_NEAR(door->transform().eulerAngles().y, 360 - 20 * 5.5f, 1e-3f);
}

TEST_F(SafeScreamerTest, TheCameraRisesTurningAtMost8RadiansASecondThenLocksOntoTheHead) {
    activate();
    // From 0.62 in steps of 0.05 the tenth reaches 1.12 and the eleventh 1.17, clear of the 1.15
    // limit on both sides. From 0.6 the eleventh would land on 1.15 itself and rounding would
    // decide the count.
    st->camera->transform().setLocalPosition({0, 0.62f, 0});
    screamer->setHasPistol();
    const Vec3 aimOffset{0, 0.3f, 0};
    int rising = 0;
    float turned = 0;
    while (st->camera->transform().localPosition().y < 1.15f && rising < 50) {
        const Vec3 before = st->camera->transform().forward();
        const float y = st->camera->transform().localPosition().y;
        step();
        ++rising;
        EXPECT_NEAR(st->camera->transform().localPosition().y - y, 0.05f, 1e-4f);
        const float turn = angleBetween(before, st->camera->transform().forward());
        // 8 radians a second over a 0.02 s step allow 0.16; the small margin is for rounding.
        EXPECT_LE(turn, 8 * 0.02f + 1e-3f);
        turned += turn;
    }
    EXPECT_EQ(rising, 11);
    // Facing away it is still turning when it reaches its height: each step took the full 0.16.
    EXPECT_NEAR(turned, 11 * 0.16f, 0.02f);
    // Eleven steps turn at most 1.76 radians, short of the half turn of about 3.14 to a head
    // behind the player, so a gap must remain.
    const Vec3 toHead = head->transform().position() + aimOffset - st->camera->transform().position();
    EXPECT_GT(angleBetween(st->camera->transform().forward(), toHead), 0.5f);

    step();  // locked: straight at the point above the head
    const Vec3 toAim = head->transform().position() + aimOffset - st->camera->transform().position();
    EXPECT_LT(angleBetween(st->camera->transform().forward(), toAim), 1e-3f);
    EXPECT_NEAR(st->camera->transform().localPosition().y, 1.17f, 1e-4f) << "locked, it rises no more";

    // The Grisk's head moves: the locked camera follows it, drags of the look area do nothing.
    head->transform().setPosition({3, 2, -14});
    engine::PointerEventData drag;
    drag.delta = {300, 0};
    // The drag comes before the step, so a look control that still had a hold on the camera would
    // show in the check below.
    st->look->HandleLookJoystick(drag);
    step();
    const Vec3 toMoved = head->transform().position() + aimOffset - st->camera->transform().position();
    EXPECT_LT(angleBetween(st->camera->transform().forward(), toMoved), 1e-3f);
}

TEST_F(SafeScreamerTest, WithoutTheGrisksHeadTheCameraStaysWherethePlayerLeftIt) {
    activate();
    engine::destroy(*head);
    st->f.frame();  // gone at the end of the frame
    screamer->setHasPistol();
    const Vec3 at = st->camera->transform().localPosition();
    st->f.seconds(0.5);
    EXPECT_EQ(st->camera->transform().localPosition(), at);
}

TEST_F(SafeScreamerTest, TheGriskRunsScreamingWithTheFireButtonShownThenTheShot) {
    activate();
    screamer->startGriskAnim();
    EXPECT_TRUE(griskAnim->getBool("run"));
    EXPECT_TRUE(scream->enabled());
    EXPECT_TRUE(scream->isPlaying());
    EXPECT_TRUE(fireBtn->activeSelf());

    // A low volume and a loop are set first, so the checks below prove that shotSound() sets both
    // itself.
    shotSource->setVolume(0.2f);
    shotSource->setLoop(true);
    screamer->shotSound();
    EXPECT_TRUE(shotSource->isPlaying());
    EXPECT_EQ(shotSource->clip()->name(), "shot");
    EXPECT_FLOAT_EQ(shotSource->volume(), 1.0f);
    EXPECT_FALSE(shotSource->loop());
}

TEST_F(SafeScreamerTest, ThreeSecondsAfterTheBlackScreenThePlayerWakesInTheOtherWorld) {
    activate();
    screamer->setOpenSafe();
    screamer->setHasPistol();
    screamer->startGriskAnim();
    screamer->shotSound();
    screamer->startDeath();
    EXPECT_TRUE(blackScreen->activeSelf());

    // The two waits end on either side of the 3 s mark, at 2.9 and 3.1 s.
    st->f.seconds(2.9);
    EXPECT_FALSE(anotherWorld->activeSelf());
    EXPECT_FALSE(st->story->safeScreamerPassed);
    EXPECT_TRUE(st->events().empty());

    st->f.seconds(0.2);
    auto& scene = st->f.current();
    EXPECT_FLOAT_EQ(engine::renderSettings(scene).fogEndDistance, 25.0f);
    EXPECT_TRUE(anotherWorld->activeSelf());
    EXPECT_FALSE(environment->activeSelf());
    EXPECT_EQ(noise->minNoiseDelay, 1);
    EXPECT_EQ(noise->maxNoiseDelay, 5);
    EXPECT_TRUE(st->story->safeScreamerPassed);
    EXPECT_EQ(st->player->transform().position(), Vec3(-18, 2, -113));
    EXPECT_TRUE(st->controller->enabled());
    EXPECT_TRUE(music->isPlaying());
    EXPECT_EQ(music->clip()->name(), "forest");
    EXPECT_EQ(joysticks->transform().localScale(), Vec3(1, 1, 1));
    EXPECT_EQ(st->events(), std::vector<std::string>{"Safe_screamer_passed"});
    EXPECT_EQ(scene.find("Safe"), safe) << "the safe prop stays";
    EXPECT_EQ(safe->getComponent<SafeProp>(), nullptr);
    // The `true` makes the search include inactive objects, so null means destroyed and not just
    // switched off.
    EXPECT_EQ(scene.find("SafeScreamer", true), nullptr);
    EXPECT_TRUE(blackScreen->activeSelf()) << "left to the screamer's own animation";
    EXPECT_TRUE(fireBtn->activeSelf());

    // The objective line appears 5 s after it is set, later than the other changes.
    st->f.seconds(5.1);
    EXPECT_EQ(st->objective->text, "Find the way out");
}

TEST_F(SafeScreamerTest, TheLookControlHasTheCameraBackOnceTheScreamerIsGone) {
    activate();
    screamer->setHasPistol();
    screamer->startDeath();
    st->f.seconds(3.2);
    // Guards the rest of the test: while the screamer lives it holds the camera, and the drag
    // would prove nothing.
    ASSERT_EQ(st->f.current().find("SafeScreamer", true), nullptr);
    engine::PointerEventData drag;
    drag.delta = {100, 0};  // 20 degrees right
    st->look->HandleLookJoystick(drag);
    st->f.seconds(0.1);
    EXPECT_NEAR(st->player->transform().eulerAngles().y, 20.0f, 1e-3f);
    const Vec3 e = st->camera->transform().eulerAngles();
    // Euler angles read 0 to 360, so a pitch of -0.001 comes back as 359.999; taking the smaller
    // distance treats both sides of zero alike.
    EXPECT_NEAR(std::min(e.x, 360 - e.x), 0.0f, 1e-3f) << "the player's own pitch again";
}

}  // namespace
