/*
 * Checks when a source's sound starts, ends and stops, with a null backend standing behind the
 * audio system. A test loads a scene, drives the source, moves engine time on with seconds, and
 * then asks the source, the backend or both, since a stopped source must leave no voice behind.
 * Refused or corrected input shows up as captured log lines, which are counted. Calling load again
 * within a test points source at the new scene's component.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio_source.hpp"
#include "engine/audio/audio_system.hpp"
#include "engine/audio/null_audio_backend.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/time.hpp"
#include "tests/support/engine_fixture.hpp"

namespace {

using engine::AudioClip;
using engine::AudioSource;
using engine::GameObject;
using engine::NullAudioBackend;
using engine::Scene;

constexpr double kFrame = testing_support::EngineFixture::kFrame;

// The engine fixture with the audio system on a null backend and the log
// captured, and one scene with a source whose clip is one second long.
class AudioTest : public ::testing::Test, protected testing_support::EngineFixture {
protected:
    AudioTest() : EngineFixture(Log::Captured) {
        auto b = std::make_unique<NullAudioBackend>();
        // The system takes ownership of the backend, so the raw pointer is taken before the move;
        // after it b is null.
        backend = b.get();
        install<engine::AudioSystem>(std::move(b));
    }

    // A source on "speaker" with `clip`, not playing when enabled unless asked.
    void load(bool playWhenEnabled = false, std::shared_ptr<const AudioClip> clip = AudioClip::create("growl", 1.0)) {
        EngineFixture::load([this, playWhenEnabled, clip](Scene& s) {
            source = &s.createObject("speaker").addComponent<AudioSource>();
            source->playWhenEnabled = playWhenEnabled;
            source->setClip(clip);
        });
    }

    std::optional<NullAudioBackend::Voice> voice() const { return backend->voice(source->voiceId()); }

    NullAudioBackend* backend = nullptr;
    AudioSource* source = nullptr;
    // A reference to the log's own lines, so clearing it clears the log. The fixture base is built
    // before this member, so log() can be called here.
    std::vector<std::string>& debugLines = log().lines;
};

// ---- playing and ending -----------------------------------------------------------------

TEST_F(AudioTest, OneShotEndsByItselfAfterLengthOverPitch) {
    struct Case {
        float pitch;
        double stillPlayingAt, stoppedBy;
    };
    // A clip of 1 second lasts 1 / pitch: 0.5 seconds at pitch 2, between the checks at 0.4 and
    // 0.55, and 2 seconds at pitch 0.5.
    for (const Case k : {Case{1, 0.9, 1.1}, Case{2, 0.4, 0.55}, Case{0.5f, 1.9, 2.1}}) {
        load();
        source->setPitch(k.pitch);
        source->play();
        seconds(k.stillPlayingAt);
        EXPECT_TRUE(source->isPlaying()) << "pitch " << k.pitch;
        EXPECT_NEAR(source->time(), k.stillPlayingAt * k.pitch, 0.02) << "pitch " << k.pitch;
        seconds(k.stoppedBy - k.stillPlayingAt);
        EXPECT_FALSE(source->isPlaying()) << "pitch " << k.pitch;
        EXPECT_FALSE(voice().has_value());
        EXPECT_TRUE(backend->playing().empty());
    }
}

TEST_F(AudioTest, StartedMidFrameCountsFromThatFrame) {
    load();
    seconds(0.5);
    source->play();
    EXPECT_EQ(source->time(), 0) << "a fresh sound has not played yet";
    seconds(kFrame);
    // The frame after play counts in full, and the half second before it counts for nothing.
    EXPECT_NEAR(source->time(), kFrame, 1e-9);
}

TEST_F(AudioTest, LoopingSourcePlaysOnUntilStopped) {
    load();
    source->setLoop(true);
    source->play();
    seconds(3.25);
    EXPECT_TRUE(source->isPlaying());
    // 3.25 seconds are three whole passes and a quarter of the fourth.
    EXPECT_NEAR(source->time(), 0.25, 0.02) << "time is within the clip";
    source->stop();
    EXPECT_FALSE(source->isPlaying());
    EXPECT_TRUE(backend->playing().empty());
    seconds(0.5);
    EXPECT_FALSE(source->isPlaying());
}

TEST_F(AudioTest, PlayRestartsFromTheStart) {
    load();
    source->play();
    seconds(0.5);
    source->play();
    EXPECT_EQ(source->time(), 0);
    // By now 1.2 seconds have gone since the first play, past the clip's end if the second had not
    // begun it again.
    seconds(0.7);
    EXPECT_TRUE(source->isPlaying()) << "the restart owes a full second";
}

// ---- settings ---------------------------------------------------------------------------------

TEST_F(AudioTest, SettingsCarryOverBetweenPlays) {
    load();
    source->setVolume(0.3f);
    source->setPitch(1.5f);
    source->setLoop(true);
    // The second round sets nothing, so the values must live on the source and outlast both the
    // stop and the voice.
    for (int play = 0; play < 2; ++play) {
        source->play();
        seconds(0.2);
        auto v = voice();
        ASSERT_TRUE(v) << "play " << play;
        EXPECT_EQ(v->playback.clip->name(), "growl");
        EXPECT_FLOAT_EQ(v->playback.volume, 0.3f);
        EXPECT_FLOAT_EQ(v->playback.pitch, 1.5f);
        EXPECT_TRUE(v->playback.loop);
        source->stop();
    }
}

TEST_F(AudioTest, ChangesReachAPlayingSoundWithoutRestartingIt) {
    load();
    source->play();
    seconds(0.5);
    source->setVolume(0.8f);
    source->setPitch(2);
    EXPECT_FLOAT_EQ(voice()->playback.volume, 0.8f);
    EXPECT_NEAR(voice()->time, 0.5, 0.02);
    // Half a second left in the clip, now played at double speed.
    seconds(0.2);
    // 0.2 seconds at pitch 2 bring the clip to 0.9; the next 0.1 takes it past its end at 1.
    EXPECT_TRUE(source->isPlaying());
    seconds(0.1);
    EXPECT_FALSE(source->isPlaying());
}

TEST_F(AudioTest, TurningLoopOffLetsTheSoundFinish) {
    load();
    source->setLoop(true);
    source->play();
    seconds(2.5);
    // The third pass is half done here. It must run out its last 0.5 seconds, not be cut off
    // because the sound has already outlived the clip's length.
    source->setLoop(false);
    EXPECT_TRUE(source->isPlaying());
    seconds(0.6);
    EXPECT_FALSE(source->isPlaying());
}

TEST_F(AudioTest, NewClipStopsTheOldOne) {
    load();
    source->play();
    source->setClip(AudioClip::create("scream", 2.0));
    EXPECT_FALSE(source->isPlaying());
    source->play();
    EXPECT_EQ(voice()->playback.clip->name(), "scream");
}

// ---- lifecycle -------------------------------------------------------------------------------

TEST_F(AudioTest, PlaysWhenEnabledAndStopsWhenSwitchedOff) {
    load(true);
    EXPECT_TRUE(source->isPlaying()) << "played when the scene loaded";
    seconds(0.5);

    // The component's own switch and the object's active flag are tried in turn; either must stop
    // the sound and, with playWhenEnabled set, start it again when turned back on.
    source->setEnabled(false);
    EXPECT_FALSE(source->isPlaying());
    source->setEnabled(true);
    EXPECT_TRUE(source->isPlaying());
    EXPECT_EQ(source->time(), 0) << "from the start again";

    source->gameObject().setActive(false);
    EXPECT_FALSE(source->isPlaying());
    source->gameObject().setActive(true);
    EXPECT_TRUE(source->isPlaying());
}

TEST_F(AudioTest, DisabledSourceDoesNotPlay) {
    load();
    source->setEnabled(false);
    source->play();
    EXPECT_FALSE(source->isPlaying());
    // A refused play is reported in the log, once, and changes nothing else the test can see.
    EXPECT_EQ(debugLines.size(), 1u);
}

TEST_F(AudioTest, DestroyedSourceAndUnloadedSceneStopTheirSounds) {
    load();
    // A loop does not end by itself, so the silence must come from the destroyed object, or from
    // the scene change further down. The backend is asked because the source may be gone by then.
    source->setLoop(true);
    source->play();
    engine::destroy(source->gameObject());
    seconds(kFrame);
    EXPECT_TRUE(backend->playing().empty());

    load();
    source->setLoop(true);
    source->play();
    scene(1, [](Scene& s) { s.createObject("silence"); }, false);
    engine->loadScene(1);
    seconds(kFrame);
    EXPECT_TRUE(backend->playing().empty());
}

// ---- clocks ------------------------------------------------------------------------------------

TEST_F(AudioTest, TimeScaleZeroHoldsGameSoundsButNotRealTimeOnes) {
    AudioSource* menuClick = nullptr;
    load();
    {
        engine::Engine::BuildScope scope(*engine);
        menuClick = &current().createObject("click").addComponent<AudioSource>();
        menuClick->playWhenEnabled = false;
        menuClick->setClip(AudioClip::create("click", 0.3));
        // At time scale 0 this click of 0.3 seconds still runs out within the 2 seconds below,
        // while the other sound waits at 0 and later needs its full second.
        menuClick->setIgnoreTimeScale(true);
    }
    source->play();
    menuClick->play();
    engine::Time::setTimeScale(0);
    seconds(2);
    EXPECT_TRUE(source->isPlaying());
    EXPECT_EQ(source->time(), 0);
    EXPECT_FALSE(menuClick->isPlaying());
    engine::Time::setTimeScale(1);
    seconds(1.1);
    EXPECT_FALSE(source->isPlaying());
}

// ---- bad input ----------------------------------------------------------------------------------

TEST_F(AudioTest, BadValuesAreIgnoredOrClampedWithOneLineEach) {
    load();
    struct Case {
        const char* what;
        void (*apply)(AudioSource&);
        float volume, pitch;
    };
    const Case cases[] = {
        {"NaN volume", [](AudioSource& s) { s.setVolume(NAN); }, 1, 1},
        {"loud", [](AudioSource& s) { s.setVolume(4); }, 1, 1},
        {"negative volume", [](AudioSource& s) { s.setVolume(-1); }, 0, 1},
        {"NaN pitch", [](AudioSource& s) { s.setPitch(NAN); }, 1, 1},
        {"zero pitch", [](AudioSource& s) { s.setPitch(0); }, 1, 1},
        {"fast", [](AudioSource& s) { s.setPitch(10); }, 1, AudioSource::kMaxPitch},
    };
    for (const Case& k : cases) {
        // Both values are reset and the log cleared afterwards, so a line counted below comes from
        // apply. NaN and a pitch of 0 leave the 1 set here, while -1 is raised to 0 and 10 lowered
        // to kMaxPitch.
        source->setVolume(1);
        source->setPitch(1);
        debugLines.clear();
        k.apply(*source);
        EXPECT_EQ(debugLines.size(), 1u) << k.what;
        EXPECT_FLOAT_EQ(source->volume(), k.volume) << k.what;
        EXPECT_FLOAT_EQ(source->pitch(), k.pitch) << k.what;
    }
}

TEST_F(AudioTest, NothingToPlayIsSaidOnce) {
    load(false, nullptr);
    source->play();
    EXPECT_FALSE(source->isPlaying());
    EXPECT_EQ(debugLines.size(), 1u);
}

TEST_F(AudioTest, BadClipsAreMadeSafe) {
    // Length, sample rate and channel count are all unusable; each is replaced and gets a log line
    // of its own.
    const auto clip = AudioClip::create("broken", NAN, 0, -2);
    EXPECT_EQ(clip->length(), 0);
    EXPECT_EQ(clip->sampleRate(), AudioClip::kDefaultSampleRate);
    EXPECT_EQ(clip->channels(), 1);
    EXPECT_EQ(debugLines.size(), 3u);

    // 22051 samples in 2 channels make 11025 frames with one sample over. The frames kept last
    // 11025 / 22050 = 0.5 seconds.
    const auto stereo = AudioClip::fromSamples("drip", std::vector<float>(22051, 0.0f), 22050, 2);
    EXPECT_EQ(stereo->samples().size(), 22050u) << "the partial frame is dropped";
    EXPECT_DOUBLE_EQ(stereo->length(), 0.5);

    load(false, clip);
    source->play();
    seconds(kFrame);
    EXPECT_FALSE(source->isPlaying()) << "an empty clip ends at once";
}

TEST(AudioWithoutSystemTest, PlayingWithoutAnAudioSystemSaysSo) {
    // This test builds its own fixture because AudioTest installs the audio system; here none is
    // installed, and play must leave the source silent and log one line.
    testing_support::EngineFixture e(testing_support::EngineFixture::Log::Captured);
    AudioSource* s = nullptr;
    e.load([&](Scene& scene) {
        s = &scene.createObject("speaker").addComponent<AudioSource>();
        s->playWhenEnabled = false;
        s->setClip(AudioClip::create("growl", 1));
    });
    s->play();
    EXPECT_FALSE(s->isPlaying());
    EXPECT_EQ(e.log().lines.size(), 1u);
}

}  // namespace
