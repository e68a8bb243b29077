/*
 * Runs the look controller, the sound player and the death animation inside a small engine and
 * checks their visible results. Look drags go straight into the controller, which adds them to its
 * yaw and pitch at once; the body and camera transforms follow at a later physics step, so the
 * tests run frames before reading transforms. The sound tests share one audio source and look at
 * which settings survive from one call to the next. The death test follows the sequence from start
 * to retry screen and counts the ad requests recorded by its fixture.
 */
#include <gtest/gtest.h>

#include "engine/anim/animation_system.hpp"
#include "engine/audio/audio_system.hpp"
#include "engine/audio/null_audio_backend.hpp"
#include "engine/render/render_settings.hpp"
#include "game/fpkit/look_joystick_handler.hpp"
#include "game/fpkit/player_cam_controller.hpp"
#include "game/fpkit/player_death_anim.hpp"
#include "game/fpkit/sound_player.hpp"
#include "game/shell/ads_manager.hpp"
#include "tests/support/engine_fixture.hpp"
#include "tests/support/services_fixture.hpp"

namespace {

using engine::Vec3;
using game::PlayerCamController;

// Fills in the delta and leaves every other field at its default. A negative dy is an upward drag.
engine::PointerEventData dragBy(float dx, float dy) {
    engine::PointerEventData d;
    d.delta = {dx, dy};
    return d;
}

// A body turned and pitched in the scene, with its camera as a child.
struct Look : ::testing::Test {
    testing_support::EngineFixture f;
    engine::GameObject* body = nullptr;
    engine::GameObject* cam = nullptr;
    PlayerCamController* look = nullptr;

    void SetUp() override {
        f.scene(0, [&](engine::Scene& s) {
            body = &s.createObject("Body");
            // The 135 here and the 25 on the camera are deliberately not zero, so the first test
            // can see the controller replace them.
            body->transform().setEulerAngles({0, 135, 0});
            cam = &s.createObject("Camera", &body->transform());
            cam->transform().setLocalEulerAngles({25, 0, 0});
            look = &cam->addComponent<PlayerCamController>();
            look->playerBody = *body;
            // Half a degree per pixel sideways and a quarter vertically: 40 px give 20 degrees of
            // yaw but 10 of pitch.
            look->horizontalRotationSpeed = 0.5f;
            look->verticalRotationSpeed = 0.25f;
            look->clampValue = 60;
        });
    }
};

// The angles set in the scene are not taken as the starting look. The controller's own yaw and
// pitch, both zero before any drag, overwrite them.
TEST_F(Look, TheFirstPhysicsStepFacesYawZeroAndPitchZero) {
    f.frames(2);  // the first 0.02 s step falls in the second frame
    EXPECT_NEAR(body->transform().eulerAngles().y, 0.0f, 1e-3f);
    const Vec3 e = cam->transform().eulerAngles();
    // A tiny negative pitch may read as just under 360, so the nearer distance to 0 or 360 is
    // compared.
    EXPECT_NEAR(std::min(e.x, 360 - e.x), 0.0f, 1e-3f);
}

TEST_F(Look, DragsTurnTheBodyAndTiltTheCameraWithinTheClamp) {
    look->HandleLookJoystick(dragBy(40, 0));   // 20 degrees right
    look->HandleLookJoystick(dragBy(0, -40));  // an upward drag of 40 px: 10 degrees up
    f.frames(2);
    EXPECT_NEAR(body->transform().eulerAngles().y, 20.0f, 1e-3f);
    // Ten degrees up is a pitch of -10, which reads as 350. The camera's yaw of 20 comes from its
    // parent, the body.
    EXPECT_NEAR(cam->transform().eulerAngles().x, 350.0f, 1e-3f);
    EXPECT_NEAR(cam->transform().eulerAngles().y, 20.0f, 1e-3f);
    // 10000 px at 0.25 would add 2500 degrees to the -10 already there; the clamp cuts that to 60.
    // No frame runs before the check, because the pitch changes inside the call.
    look->HandleLookJoystick(dragBy(0, 10000));
    EXPECT_FLOAT_EQ(look->lookPitch(), 60.0f);
    look->HandleLookJoystick(dragBy(2000, 0));  // the turn is never wrapped
    EXPECT_FLOAT_EQ(look->lookYaw(), 1020.0f);
}

// Takes the yaw from the direction the camera really faces, so a turn of its own on top of the
// body's is included. Forward (0, 0, 1) gives 0 and (1, 0, 0) gives 90, within -180 to 180.
float drawnYaw(const engine::GameObject& cam) {
    const Vec3 f = cam.transform().forward();
    return glm::degrees(std::atan2(f.x, f.z));
}

TEST_F(Look, AYawGivenToTheCameraAloneDoesNotStayAsAnOffset) {
    f.frames(2);
    cam->transform().lookAt(cam->transform().position() + Vec3(1, 0, 1));  // 45 degrees, the body still at 0
    look->HandleLookJoystick(dragBy(20, 0));  // 10 degrees right
    f.frames(2);
    // Had the camera kept its own 45 degrees, the drawn yaw would be 55 instead of 10.
    EXPECT_NEAR(drawnYaw(*cam), look->lookYaw(), 1e-2f);
    EXPECT_NEAR(drawnYaw(*cam), 10.0f, 1e-2f);
}

TEST_F(Look, ALetGoLookIsThePlayersOwnAgainWhereverTheScriptedSceneLeftTheCamera) {
    f.frames(2);
    look->holdLook(true);
    look->HandleLookJoystick(dragBy(40, 0));  // taken while held, not applied
    cam->transform().lookAt(cam->transform().position() + Vec3(-1, -1, 0));  // yaw -90, 45 degrees down
    // Frames pass while the look is held, to show that physics steps leave the scripted view
    // alone.
    f.frames(2);
    EXPECT_NEAR(drawnYaw(*cam), -90.0f, 1e-2f);
    look->holdLook(false);
    f.frames(2);
    // The 40 px dragged during the hold were still counted, so release shows 20 degrees, and the
    // scripted tilt of 45 degrees is gone.
    EXPECT_NEAR(drawnYaw(*cam), 20.0f, 1e-2f);
    EXPECT_NEAR(cam->transform().forward().y, 0.0f, 1e-4f);
    EXPECT_NEAR(body->transform().eulerAngles().y, 20.0f, 1e-3f);
}

TEST_F(Look, TheLookAreaForwardsItsDrags) {
    auto& area = f.current().createObject("LookArea").addComponent<game::LookJoystickHandler>();
    auto d = dragBy(-10, 0);
    area.onDrag(d);
    EXPECT_FLOAT_EQ(look->lookYaw(), -5.0f);
}

// The player's single audio source and its sounds.
struct Sounds : ::testing::Test {
    testing_support::EngineFixture f;
    game::SoundPlayer* sounds = nullptr;
    engine::AudioSource* source = nullptr;

    static std::shared_ptr<const engine::AudioClip> clip(const char* name) {
        return engine::AudioClip::create(name, 2.0, 44100, 1);
    }
    void SetUp() override {
        engine::AudioSystem::install(*f.engine);
        f.scene(0, [&](engine::Scene& s) {
            auto& p = s.createObject("Player");
            source = &p.addComponent<engine::AudioSource>();
            // Keeps the source silent until a sound method is called.
            source->playWhenEnabled = false;
            sounds = &p.addComponent<game::SoundPlayer>();
            sounds->notification = clip("notification");
            sounds->lampBreak = clip("lamp");
            sounds->safeSCreamerSound = clip("screamer");
            sounds->forestSound = clip("forest");
            sounds->safeSCreamerSoundSpeed = 0.5f;
        });
        f.frames(1);
    }
};

// Forest turns looping on and the notification swaps the clip without touching it, so the
// notification loops too. The screamer sets pitch 0.5, which the lamp sound inherits; looping is
// off again after these two calls.
TEST_F(Sounds, PropertiesNotSetByACallCarryOverFromTheLast) {
    sounds->soundForest();
    sounds->soundNotification();
    EXPECT_EQ(source->clip()->name(), "notification");
    EXPECT_TRUE(source->loop());
    EXPECT_TRUE(source->isPlaying());

    sounds->soundSafeScreamer();
    sounds->soundLampBreak();
    EXPECT_EQ(source->clip()->name(), "lamp");
    EXPECT_FLOAT_EQ(source->pitch(), 0.5f);
    EXPECT_FALSE(source->loop());
}

TEST_F(Sounds, StopSilencesALoopedSound) {
    sounds->soundForest();
    // Five seconds outlast the 2 second clip, so a source still playing must be looping.
    f.seconds(5);
    EXPECT_TRUE(source->isPlaying());
    sounds->stopSound();
    EXPECT_FALSE(source->isPlaying());
}

TEST(DeathAnim, StartShowsTheGriskEnablesTheAnimatorAndAsksForAnAd) {
    testing_support::GameFixture f;
    engine::AnimationSystem::install(*f.engine);
    game::PlayerDeathAnim* death = nullptr;
    engine::GameObject *grisk = nullptr, *gameover = nullptr;
    engine::Animator* animator = nullptr;
    f.scene(0, [&](engine::Scene& s) {
        s.createObject("Ads").addComponent<game::AdsManager>();
        auto& o = s.createObject("Death");
        death = &o.addComponent<game::PlayerDeathAnim>();
        animator = &o.addComponent<engine::Animator>();
        // Animator, grisk and game-over screen begin switched off, so that each later check shows
        // a real change.
        animator->setEnabled(false);
        grisk = &s.createObject("Grisk");
        grisk->setActive(false);
        gameover = &s.createObject("GameOver");
        gameover->setActive(false);
        death->animator = *animator;
        death->griskObject = *grisk;
        death->gameoverScreen = *gameover;
    });
    f.frames(1);
    ASSERT_EQ(game::PlayerDeathAnim::get(), death);
    death->startAnim();
    EXPECT_TRUE(grisk->activeSelf());
    EXPECT_TRUE(animator->enabled());
    EXPECT_FALSE(gameover->activeSelf());
    // The request is counted after 2.1 s of running, which leaves time for one that does not come
    // at once.
    f.seconds(2.1);
    EXPECT_EQ(f.ads.requests.size(), 1u);
    // Starting the animation left the game-over screen hidden; this separate call reveals it.
    death->showRetryScreen();
    EXPECT_TRUE(gameover->activeSelf());
}

}  // namespace
