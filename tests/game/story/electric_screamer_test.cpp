/*
 * Checks the scare at the electric panel, from the lever that starts it to the remarks that end
 * it. Activating the screamer object starts a two-second sequence: the player is stopped and
 * turned to the Grisk's head, after one second the Grisk, crackle and light give way to a bang,
 * and after two the screamer removes itself and lets the player walk. The tests start it through
 * the panel or by activating the object directly. Pointers to the Grisk's parts are invalid after
 * the first second.
 */
#include "game/story/electric_screamer.hpp"

#include <cmath>

#include "game/fpkit/player_cam_controller.hpp"
#include "game/fpkit/player_controller.hpp"
#include "game/story/electric.hpp"
#include "tests/game/story/story_scene.hpp"

namespace {

using engine::Vec3;
using story_test::Queued;

// The player walks (PlayerController) and looks (a camera child with
// PlayerCamController); the panel has its lever, and the screamer, off, has
// the Grisk with its head, the crackle playing, the bang waiting and a light.
struct ElectricScreamerTest : story_test::StoryScene {
    game::PlayerController* walk = nullptr;
    game::PlayerCamController* look = nullptr;
    engine::GameObject* cam = nullptr;
    game::Electric* panel = nullptr;
    engine::GameObject* screamerObject = nullptr;
    game::ElectricScreamer* screamer = nullptr;
    engine::GameObject* head = nullptr;
    engine::AudioSource* crackle = nullptr;
    engine::AudioSource* bang = nullptr;

    void SetUp() override {
        build([&](engine::Scene& s) {
            walk = &player->addComponent<game::PlayerController>();
            cam = &s.createObject("Camera", &player->transform());
            cam->transform().setLocalPosition({0, 1.6f, 0});
            look = &cam->addComponent<game::PlayerCamController>();
            look->playerBody = *player;
            look->clampValue = 80;

            auto& p = s.createObject("Panel");
            p.transform().setPosition({0, 1, 3});
            s.createObject("leverDoor", &p.transform()).transform().setEulerAngles({90, 0, 0});
            s.createObject("lever", &p.transform()).transform().setEulerAngles({0, 0, 145});
            panel = &p.addComponent<game::Electric>();
            panel->btn = *button;
            panel->player = *player;

            screamerObject = &s.createObject("ElectricScreamer");
            auto& electro = s.createObject("ElectroSound", &screamerObject->transform());
            crackle = &electro.addComponent<engine::AudioSource>();
            // The crackle's own object is active, so it starts as soon as the screamer above it is
            // switched on. The bang's object is off by itself and stays silent until it is
            // activated separately.
            crackle->setClip(story_test::clip("electro"));
            crackle->setLoop(true);
            auto& bangObject = s.createObject("BangSound", &screamerObject->transform());
            bang = &bangObject.addComponent<engine::AudioSource>();
            bang->setClip(story_test::clip("bang"));
            bangObject.setActive(false);
            auto& light = s.createObject("PanelLight", &screamerObject->transform());
            auto& grisk = s.createObject("Grisk", &screamerObject->transform());
            grisk.transform().setPosition({4, 0, 6});
            head = &s.createObject("Head", &grisk.transform());
            // Placed in world coordinates, so the gaze target 1.3 above it is (4, 2.1, 6).
            head->transform().setPosition({4, 0.8f, 6});
            screamer = &screamerObject->addComponent<game::ElectricScreamer>();
            screamer->player = *walk;
            screamer->electric = *panel;
            screamer->electroSound = electro;
            screamer->bangSound = bangObject;
            screamer->light = light;
            screamer->grisk = grisk;
            screamer->griskHead = *head;
            screamerObject->setActive(false);
            // The panel holds the inactive screamer object and switches it on when the lever comes
            // down.
            panel->electricScreamer = *screamerObject;
        });
    }

    Vec3 gazeTarget() const { return head->transform().position() + Vec3(0, 1.3f, 0); }
    // Cosine between the camera's view and the way to `target`.
    float facing(const Vec3& target) const {
        return glm::dot(cam->transform().forward(), glm::normalize(target - cam->transform().position()));
    }
    // The first press opens the door, which needs the crowbar flag, and the second turns the
    // lever. The screamer starts only when the lever has swung far enough, hence the wait of up to
    // 20 frames.
    void pullLever() {
        record->hasCrowbar = true;
        press();
        press();
        f.framesUntil([&] { return screamerObject->activeSelf(); }, 20);
    }
};

TEST_F(ElectricScreamerTest, TheLeverStartsItAndItEndsWithABangTwoSecondsLater) {
    // An objective is put up first, so the empty text below shows that the screamer cleared it.
    game::AimsText::get()->setAim_FixLight();
    f.seconds(5.1);
    ASSERT_EQ(objective->text, "Fix the light");
    pullLever();
    ASSERT_TRUE(screamerObject->activeSelf());
    f.frames(1);
    EXPECT_FALSE(walk->moving);
    EXPECT_EQ(objective->text, "");
    EXPECT_TRUE(crackle->isPlaying());

    // These waits straddle the one-second mark: about 0.9 s in, the Grisk is still there, and at
    // about 1.1 s it is gone and the bang plays.
    f.seconds(0.9);
    EXPECT_TRUE(exists("Grisk"));
    EXPECT_FALSE(bang->gameObject().activeSelf());
    f.seconds(0.2);
    EXPECT_FALSE(exists("Grisk"));
    EXPECT_FALSE(exists("ElectroSound"));
    EXPECT_FALSE(exists("PanelLight"));
    EXPECT_TRUE(bang->isPlaying());
    EXPECT_FALSE(walk->moving);
    EXPECT_TRUE(queued().empty());  // nothing is said until the end

    // The same on both sides of the end: at about 1.9 s the screamer still exists, at about 2.1 s
    // it has removed itself.
    f.seconds(0.8);
    EXPECT_TRUE(exists("ElectricScreamer"));
    f.seconds(0.2);
    EXPECT_FALSE(exists("ElectricScreamer"));
    EXPECT_TRUE(walk->moving);
    EXPECT_EQ(queued(), (Queued{{"WHAT WAS IT?", 1, -1},
                                {"It seemed to me?", 1, -1},
                                {"I need my gun immediately!", 2, 1},
                                {"It was in safe", 2, 1}}));
    // The first event comes from opening the panel's door, the second from the end of the scare.
    EXPECT_EQ(events(), (std::vector<std::string>{"Electric_shield_with_crowbar", "Electric_shield_screamer_passed"}));
    EXPECT_EQ(objectiveLater(), "Find a safe");
}

TEST_F(ElectricScreamerTest, ThePlayerIsHeldFacingTheHeadThroughPhysicsStepsAndDrags) {
    screamerObject->setActive(true);
    f.frames(3);
    // A cosine of 0.9999 allows an error of about 0.8 degrees.
    EXPECT_GT(facing(gazeTarget()), 0.9999f);
    for (int i = 0; i < 20; ++i) {
        engine::PointerEventData drag;
        drag.delta = {300, 200};
        // The drag comes before the frame, so the check after it proves that the screamer turns
        // the view back each time.
        look->HandleLookJoystick(drag);
        f.frames(1);
        ASSERT_GT(facing(gazeTarget()), 0.9999f) << "frame " << i;
    }
    // Once the Grisk is gone the view stays where it was turned, and drags turn it again.
    const Vec3 lastTarget = gazeTarget();
    f.seconds(1.2);
    ASSERT_FALSE(exists("Head"));
    EXPECT_GT(facing(lastTarget), 0.9999f);
    engine::PointerEventData drag;
    drag.delta = {200, 0};
    look->HandleLookJoystick(drag);
    f.frames(2);
    // Below 0.99 the view is more than about 8 degrees off the old target, so the drag has taken
    // effect.
    EXPECT_LT(facing(lastTarget), 0.99f);
}

TEST_F(ElectricScreamerTest, ItsAnimationLetsTheLeverSwingBackAndItRunsOnce) {
    pullLever();
    ASSERT_TRUE(panel->leverTurned);
    // Called directly in place of the animation. It flips the panel's lever state back, so the
    // next press turns the lever down again.
    screamer->turnLever();
    EXPECT_FALSE(panel->leverTurned);
    f.seconds(2.5);
    ASSERT_FALSE(exists("ElectricScreamer"));
    // Swings the lever down and up once more with the screamer gone. The count below stays at one,
    // so the scare did not repeat.
    press();
    f.seconds(1);
    press();
    f.seconds(1);
    EXPECT_EQ(std::count(events().begin(), events().end(), "Electric_shield_screamer_passed"), 1);
    EXPECT_TRUE(walk->moving);
}

}  // namespace
