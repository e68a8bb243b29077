#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio_clip.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/audio/audio_system.hpp"
#include "engine/core/random.hpp"
#include "engine/core/time.hpp"
#include "engine/physics/box_collider.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/render/film_grain.hpp"
#include "game/fpkit/player.hpp"
#include "game/fpkit/sound_player.hpp"
#include "game/stalker/noise.hpp"
#include "tests/support/engine_fixture.hpp"

namespace {

using engine::Vec3;

constexpr float kSceneGrain = 0.5f;  // the grain the scene starts with

// The story's haunting on a camera, a player at (0, 5, 0) looking along +Z with
// the story flags and the one audio source, a hidden Grisk and, when asked, a
// wall right in front of the player. Random draws come from `draws`, in turn.
struct Haunt {
    testing_support::EngineFixture f;
    game::Noise* noise = nullptr;
    engine::FilmGrain* grain = nullptr;
    game::Player* story = nullptr;
    engine::AudioSource* source = nullptr;
    engine::GameObject* player = nullptr;
    engine::GameObject* grisk = nullptr;

    static std::shared_ptr<const engine::AudioClip> clip(const char* name) {
        return engine::AudioClip::create(name, 2.0, 44100, 1);
    }

    struct Setup {
        std::vector<float> draws;
        bool passed = false;
        int minDelay = 1, maxDelay = 5;
        float yaw = 0;
        bool wall = false;
    };

    explicit Haunt(const Setup& setup)
        : f(testing_support::EngineFixture::Log::Captured,
            std::make_unique<engine::SequenceRandomSource>(setup.draws)) {
        engine::PhysicsWorld::install(*f.engine);
        engine::AudioSystem::install(*f.engine);
        f.scene(0, [&](engine::Scene& s) {
            player = &s.createObject("Player");
            player->transform().setPosition({0, 5, 0});
            player->transform().setEulerAngles({0, setup.yaw, 0});
            source = &player->addComponent<engine::AudioSource>();
            source->playWhenEnabled = false;
            story = &player->addComponent<game::Player>();
            auto& sounds = player->addComponent<game::SoundPlayer>();
            sounds.pshpshSound = clip("pshpsh");
            sounds.griskScreamSound = clip("scream");

            grisk = &s.createObject("Grisk");
            grisk->setActive(false);

            if (setup.wall) {
                auto& wall = s.createObject("Wall");
                wall.transform().setPosition({0, 5, 2.5f});
                wall.addComponent<engine::BoxCollider>().setSize({10, 2, 2});
            }

            auto& cam = s.createObject("Camera");
            grain = &cam.addComponent<engine::FilmGrain>();
            grain->intensity = kSceneGrain;
            noise = &cam.addComponent<game::Noise>();
            noise->player = sounds;
            noise->grisk = *grisk;
            noise->minNoiseDelay = setup.minDelay;
            noise->maxNoiseDelay = setup.maxDelay;
        });
        story->safeScreamerPassed = setup.passed;
        f.frame();  // starts: the first pause begins now
    }

    std::string playing() const { return source->isPlaying() && source->clip() ? source->clip()->name() : "nothing"; }
    int linesWith(const std::string& text) {
        const auto& lines = f.log().lines;
        return static_cast<int>(std::count_if(lines.begin(), lines.end(),
                                              [&](const std::string& l) { return l.find(text) != std::string::npos; }));
    }
};

TEST(Noise, BeforeTheSafeScreamerBurstsTouchNothing) {
    Haunt h({.draws = {0}, .passed = false, .minDelay = 1, .maxDelay = 2});
    h.source->setClip(Haunt::clip("forest"));
    h.source->setLoop(true);
    h.source->play();
    h.f.seconds(10);  // several pauses and bursts
    EXPECT_FLOAT_EQ(h.grain->intensity, kSceneGrain);
    EXPECT_EQ(h.playing(), "forest");
    EXPECT_FALSE(h.grisk->activeSelf());
    // A silent story asks the physics nothing.
    EXPECT_EQ(h.linesWith("founded"), 0);
}

// A draw of v gives a pause of min + floor(v * (max - min)) whole seconds, never max.
TEST(Noise, PauseIsWholeSecondsFromMinToOneBelowMax) {
    struct Case {
        float draw;
        int seconds;
    };
    for (const Case c : {Case{0.0f, 3}, Case{0.5f, 4}, Case{0.99f, 5}, Case{1.0f, 5}}) {
        SCOPED_TRACE(c.draw);
        // Every later draw 0: the Grisk is never shown, the burst lasts 0.2 s.
        Haunt h({.draws = {c.draw, 0, 0, 0, 0, 0}, .passed = true, .minDelay = 3, .maxDelay = 6});
        h.f.seconds(c.seconds - 0.05);
        EXPECT_FLOAT_EQ(h.grain->intensity, kSceneGrain);
        h.f.seconds(0.1);
        EXPECT_FLOAT_EQ(h.grain->intensity, 1.0f);
        EXPECT_EQ(h.playing(), "pshpsh");
    }
}

TEST(Noise, ShowsTheGriskOnlyWhenTheDrawIsAboveSevenTenths) {
    struct Case {
        float draw;
        bool shown;
    };
    for (const Case c : {Case{0.7f, false}, Case{0.69f, false}, Case{0.71f, true}, Case{1.0f, true}}) {
        SCOPED_TRACE(c.draw);
        // Pause 1 s; the place: 2 ahead, level, centred; then the chance; the burst 0.5 s.
        Haunt h({.draws = {0, 0, 0.5f, 0.5f, c.draw, 1}, .passed = true});
        h.f.seconds(1.05);
        EXPECT_FLOAT_EQ(h.grain->intensity, 1.0f);
        EXPECT_EQ(h.grisk->activeSelf(), c.shown);
        EXPECT_EQ(h.playing(), c.shown ? "scream" : "pshpsh");
        EXPECT_EQ(h.linesWith("founded."), 1);
    }
}

TEST(Noise, ShownGriskStandsBelowThePlaceAndLooksBelowThePlayer) {
    // The player looks along +X: ahead 3 (draw 1), up 0.2 (draw 1), right -2 (draw 0),
    // and its right is -Z, so the place is (3, 5.2, 2).
    Haunt h({.draws = {0, 1, 1, 0, 1, 1}, .passed = true, .yaw = 90});
    h.f.seconds(1.05);
    ASSERT_TRUE(h.grisk->activeSelf());
    const Vec3 at = h.grisk->transform().position();
    EXPECT_NEAR(at.x, 3, 1e-4);
    EXPECT_NEAR(at.y, 4.2, 1e-4);
    EXPECT_NEAR(at.z, 2, 1e-4);
    const Vec3 want = glm::normalize(Vec3(0, 4.5f, 0) - at);
    const Vec3 facing = h.grisk->transform().forward();
    EXPECT_NEAR(glm::dot(facing, want), 1, 1e-4);
    // Visible for exactly the burst: 0.5 s, then hidden with the sound stopped.
    h.f.seconds(0.4);
    EXPECT_TRUE(h.grisk->activeSelf());
    h.f.seconds(0.15);
    EXPECT_FALSE(h.grisk->activeSelf());
    EXPECT_FLOAT_EQ(h.grain->intensity, game::Noise::kRestingGrain);
    EXPECT_EQ(h.playing(), "nothing");
}

TEST(Noise, EveryPlaceTakenHissesAndFlashesButShowsNoGrisk) {
    std::vector<float> draws{0};
    draws.insert(draws.end(), 15, 0.5f);  // five places, all straight ahead into the wall
    draws.insert(draws.end(), {1, 1});    // the chance would show it; the burst 0.5 s
    Haunt h({.draws = draws, .passed = true, .wall = true});
    h.f.seconds(1.05);
    EXPECT_FLOAT_EQ(h.grain->intensity, 1.0f);
    EXPECT_EQ(h.playing(), "pshpsh");
    EXPECT_FALSE(h.grisk->activeSelf());
    EXPECT_EQ(h.linesWith("not founded 1   pos: (0.00, 5.00, 2.50)"), 5);
    EXPECT_EQ(h.linesWith("founded."), 0);
}

TEST(Noise, CalmStepTidiesUpOnceTheFlagTurnsDuringABurst) {
    Haunt h({.draws = {0, 1}, .passed = false});
    h.f.seconds(1.05);  // a burst that did nothing is under way
    h.grisk->setActive(true);
    h.source->setClip(Haunt::clip("forest"));
    h.source->play();
    h.story->safeScreamerPassed = true;
    h.f.seconds(0.5);
    EXPECT_FLOAT_EQ(h.grain->intensity, game::Noise::kRestingGrain);
    EXPECT_FALSE(h.grisk->activeSelf());
    EXPECT_EQ(h.playing(), "nothing");
}

TEST(Noise, NewBoundsTakeEffectAtTheNextDraw) {
    // All draws 0: each pause is the lower bound, each burst 0.2 s, no Grisk.
    Haunt h({.draws = {0}, .passed = true, .minDelay = 10, .maxDelay = 45});
    h.f.seconds(2);
    h.noise->minNoiseDelay = 1;
    h.noise->maxNoiseDelay = 5;
    h.f.seconds(7.9);  // 9.9 s into the pause drawn under the old bounds
    EXPECT_FLOAT_EQ(h.grain->intensity, kSceneGrain);
    h.f.seconds(0.2);
    EXPECT_FLOAT_EQ(h.grain->intensity, 1.0f);
    h.f.seconds(0.3);
    EXPECT_FLOAT_EQ(h.grain->intensity, game::Noise::kRestingGrain);
    h.f.seconds(0.8);  // 1.1 s after the burst ended: the new pause of 1 s is over
    EXPECT_FLOAT_EQ(h.grain->intensity, 1.0f);
}

TEST(Noise, PausesStandStillWhileTheGameIsPaused) {
    Haunt h({.draws = {0}, .passed = true, .minDelay = 2, .maxDelay = 3});
    engine::Time::setTimeScale(0);
    h.f.seconds(5);
    EXPECT_FLOAT_EQ(h.grain->intensity, kSceneGrain);
    engine::Time::setTimeScale(1);
    h.f.seconds(2.05);
    EXPECT_FLOAT_EQ(h.grain->intensity, 1.0f);
}

}  // namespace
