// What the player hears of a Grisk coming without seeing it (the heart, the
// steps) and of the scene around (its ambience loops).
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio_system.hpp"
#include "engine/audio/null_audio_backend.hpp"
#include "engine/audio/sound_synth.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/scene.hpp"
#include "engine/core/time.hpp"
#include "game/fpkit/ambience.hpp"
#include "game/fpkit/footsteps.hpp"
#include "game/fpkit/heartbeat.hpp"
#include "tests/support/engine_fixture.hpp"

namespace {

using engine::Vec3;

// Runs the audio system on a null backend and notes each source as it starts, so a test can count
// the sounds and read their volumes afterwards. `played` and `volumes` grow together: the same
// index means the same start.
struct AudioCues : ::testing::Test, testing_support::EngineFixture {
    engine::NullAudioBackend* backend = nullptr;
    std::vector<std::string> played;  // clip names, in the order they started
    std::vector<float> volumes;

    AudioCues() : EngineFixture(Log::Captured) {
        auto b = std::make_unique<engine::NullAudioBackend>();
        // The pointer is taken before the move: from then on the audio system owns the backend and
        // `b` is null.
        backend = b.get();
        auto& audio = install<engine::AudioSystem>(std::move(b));
        audio.addPlayObserver([this](const engine::AudioSource& s) {
            played.push_back(s.clip()->name());
            volumes.push_back(s.volume());
        });
    }

    int count(const std::string& clip) const { return static_cast<int>(std::count(played.begin(), played.end(), clip)); }

    engine::GameObject& grisk(engine::Scene& s, Vec3 at) {
        auto& g = s.createObject("Grisk");
        g.tag = "Grisk";
        g.transform().setPosition(at);
        return g;
    }
};

TEST_F(AudioCues, TheHeartBeatsFasterAndLouderAsTheGriskComesClose) {
    struct Case {
        float distance;
        int beatsIn10s;  // at 60..150 a minute between 20 m and 2 m
        // Rises evenly from 0.2 at 20 m to 1 at 2 m and stays there when closer. Halfway, at 11 m,
        // that gives 0.6 and 105 beats a minute, so 17.5 in 10 s, which the tolerance of one beat
        // covers.
        float volume;
    } cases[] = {
        {40, 0, 0}, {20, 10, 0.2f}, {11, 17, 0.6f}, {2, 25, 1}, {0.5f, 25, 1},
    };
    for (const Case& c : cases) {
        load([&](engine::Scene& s) {
            s.createObject("Player").addComponent<game::Heartbeat>();
            grisk(s, {0, 0, c.distance});
        });
        played.clear();
        volumes.clear();
        seconds(10);
        EXPECT_NEAR(count("heartbeat"), c.beatsIn10s, 1) << c.distance << " m";
        // back() needs a recorded beat, so the silent case at 40 m skips it.
        if (c.beatsIn10s > 0) {
            EXPECT_NEAR(volumes.back(), c.volume, 0.01f) << c.distance << " m";
        }
    }
}

TEST_F(AudioCues, TheHeartFollowsTheNearestGriskAndStillsWhenItIsGone) {
    engine::GameObject *far = nullptr, *near = nullptr;
    game::Heartbeat* heart = nullptr;
    load([&](engine::Scene& s) {
        heart = &s.createObject("Player").addComponent<game::Heartbeat>();
        far = &grisk(s, {0, 0, 18});
        // The nearer of the two tagged ones, at 4 m; the decoy at 1 m would win if it counted.
        near = &grisk(s, {-4, 0, 0});
        s.createObject("Decoy").transform().setPosition({0, 0, 1});  // untagged: not a Grisk
    });
    frames(1);
    ASSERT_TRUE(heart->nearestThreat());
    EXPECT_FLOAT_EQ(*heart->nearestThreat(), 4);
    played.clear();
    seconds(10);
    EXPECT_NEAR(count("heartbeat"), 10 * heart->beatsPerMinute(4) / 60, 1);
    near->setActive(false);
    far->setActive(false);
    // Lets a beat that was still due pass before the count starts afresh.
    seconds(1);
    played.clear();
    seconds(5);
    EXPECT_EQ(count("heartbeat"), 0) << "no Grisk, no racing heart";
    // Paused: game time stands, and so does the heart.
    far->setActive(true);
    // With a Grisk back at 18 m, only the stopped game time can keep the heart silent.
    engine::Time::setTimeScale(0);
    seconds(3);
    EXPECT_EQ(count("heartbeat"), 0);
    engine::Time::setTimeScale(1);
    seconds(3);
    // At 20 m the heart beats once a second and at 18 m no slower, so three seconds hold at least
    // three beats.
    EXPECT_GE(count("heartbeat"), 3);
}

TEST_F(AudioCues, StepsSoundWhileTheWalkerWalksAndStopWhenItStands) {
    engine::GameObject* walker = nullptr;
    engine::AudioSource* steps = nullptr;
    load([&](engine::Scene& s) {
        walker = &grisk(s, {0, 0, 10});
        // A child of the walker, so it is carried along when the test moves only the walker.
        auto& feet = s.createObject("Steps", &walker->transform());
        steps = &feet.addComponent<engine::AudioSource>();
        steps->setClip(engine::SoundSynth::byName("grisk_steps"));
        feet.addComponent<game::Footsteps>();
    });
    seconds(1);
    EXPECT_FALSE(steps->isPlaying()) << "standing";
    for (int i = 0; i < 60; ++i) {
        walker->transform().translate({0, 0, -2.5f / 60});
        frame();
    }
    EXPECT_TRUE(steps->isPlaying());
    EXPECT_NEAR(steps->pitch(), 1.0f, 0.05f) << "at the pace the clip was made for";
    for (int i = 0; i < 60; ++i) {
        // Falls 5 m in 60 frames, twice the way it walked before, so a speed that took in height
        // would keep the steps sounding.
        walker->transform().translate({0, -5.0f / 60, 0});  // falling on the spot is not walking
        frame();
    }
    EXPECT_FALSE(steps->isPlaying());
}

TEST_F(AudioCues, OfAHordeOnlyTheWalkersNearestTheEarsAreHeardStepping) {
    constexpr int kWalkers = static_cast<int>(game::Footsteps::kHeardWalkers) + 4;
    std::vector<engine::GameObject*> walkers;
    std::vector<engine::AudioSource*> steps;
    load([&](engine::Scene& s) {
        // In a row going away from the listener at the origin, the nearest last made.
        for (int i = kWalkers - 1; i >= 0; --i) {
            // The loop runs down from the largest i, so steps[0] belongs to the farthest walker
            // and the last entry to the one 5 m away. Picking walkers by the order they were made
            // would thus give the wrong ones.
            walkers.push_back(&grisk(s, {0, 0, 5.0f + 2.0f * static_cast<float>(i)}));
            auto& feet = s.createObject("Steps", &walkers.back()->transform());
            steps.push_back(&feet.addComponent<engine::AudioSource>());
            steps.back()->setClip(engine::SoundSynth::byName("grisk_steps"));
            feet.addComponent<game::Footsteps>();
        }
    });
    for (int f = 0; f < 60; ++f) {
        for (auto* w : walkers) w->transform().translate({2.5f / 60, 0, 0});  // across, all as far as before
        frame();
    }
    for (int i = 0; i < kWalkers; ++i) {
        // Turns the index into a rank by distance, 0 for the nearest. The row holds four walkers
        // too many, so entries 0 to 3 are to be silent and those from 4 on heard.
        const bool near = kWalkers - 1 - i < static_cast<int>(game::Footsteps::kHeardWalkers);
        EXPECT_EQ(steps[static_cast<size_t>(i)]->isPlaying(), near) << "walker " << kWalkers - 1 - i << " from the ears";
    }
}

TEST_F(AudioCues, AmbienceLoopsFlatAndFadesInOnItsGroup) {
    engine::AudioSource* source = nullptr;
    load([&](engine::Scene& s) {
        auto& a = s.createObject("Ambience").addComponent<game::Ambience>();
        a.clip = "music";
        a.volume = 0.5f;
        a.group = engine::AudioGroup::Music;
        a.fadeIn = 2;
        // Shares the scene with the good one: its unknown clip must lead to a log line and no
        // second voice.
        auto& bad = s.createObject("Nothing").addComponent<game::Ambience>();
        bad.clip = "no_such_sound";
    });
    frames(1);
    // The test added only the Ambience; the source beside it is the component's own doing.
    source = engine::Engine::current().scene().find("Ambience")->getComponent<engine::AudioSource>();
    ASSERT_NE(source, nullptr);
    const auto voice = backend->voice(source->voiceId());
    ASSERT_TRUE(voice);
    EXPECT_EQ(voice->playback.clip->name(), "music");
    EXPECT_TRUE(voice->playback.loop);
    EXPECT_FALSE(voice->playback.spatial);
    EXPECT_EQ(voice->playback.group, engine::AudioGroup::Music);
    EXPECT_LT(source->volume(), 0.05f);
    seconds(1);
    // Halfway through the fade of 2 s, so half of 0.5.
    EXPECT_NEAR(source->volume(), 0.25f, 0.02f);
    seconds(2);
    EXPECT_FLOAT_EQ(source->volume(), 0.5f);
    seconds(20);
    EXPECT_TRUE(source->isPlaying()) << "longer than the clip: it loops";
    EXPECT_EQ(backend->playing().size(), 1u) << "an unknown clip plays nothing";
    EXPECT_TRUE(log().contains("no sound named 'no_such_sound'"));

    // The pause panel stops game time: the bed plays on under it, ducked, and comes back.
    engine::Time::setTimeScale(0);
    // The volume has to move while game time stands, so the ducking cannot run on scaled time.
    seconds(1);
    EXPECT_TRUE(source->isPlaying());
    EXPECT_TRUE(voice->playback.ignoreTimeScale);
    EXPECT_NEAR(source->volume(), 0.5f * game::Ambience::kPausedShare, 1e-3f);
    engine::Time::setTimeScale(1);
    seconds(1);
    EXPECT_FLOAT_EQ(source->volume(), 0.5f);
}

}  // namespace

namespace {

TEST_F(AudioCues, TheStorysOwnMusicSourceDucksUnderThePauseToo) {
    engine::AudioSource* music = nullptr;
    load([&](engine::Scene& s) {
        auto& o = s.createObject("Music");
        music = &o.addComponent<engine::AudioSource>();
        music->setClip(engine::SoundSynth::byName("music"));
        music->setLoop(true);
        music->setVolume(0.8f);
        o.addComponent<game::PauseDuck>();
    });
    frames(1);
    ASSERT_TRUE(music->isPlaying());
    engine::Time::setTimeScale(0);
    seconds(1);
    // Read after a second of pause, so the advance measured next falls wholly within it.
    const double at = music->time();
    seconds(1);
    EXPECT_GT(music->time(), at + 0.9) << "it plays on under the pause";
    EXPECT_NEAR(music->volume(), 0.8f * game::Ambience::kPausedShare, 1e-3f);
    engine::Time::setTimeScale(1);
    seconds(1);
    // Back to the source's own 0.8, which must not be lost while the duck lowers the volume.
    EXPECT_FLOAT_EQ(music->volume(), 0.8f);
}

}  // namespace
