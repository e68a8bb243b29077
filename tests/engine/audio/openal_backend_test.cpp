/*
 * Plays generated sine tones through the OpenAL backend and judges what comes out by level, zero
 * crossings and the number of sounding 10 ms stretches. The offline tests have no sound card: only
 * a render call moves the device on, and each call continues where the last one stopped. The
 * game-clock tests add an engine, so game time and device time can be moved separately and their
 * disagreement tested. The sample tests call the PCM conversion directly. The death tests open a
 * device by name in child processes, and the last of them reads back the WAV file that its child
 * wrote.
 */
#include "engine/audio/openal_backend.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <numbers>
#include <string>
#include <thread>
#include <vector>

#include "engine/audio/audio_system.hpp"
#include "engine/audio/null_audio_backend.hpp"
#include "engine/audio/sound_synth.hpp"
#include "engine/core/engine.hpp"
#include "tests/engine/audio/signal_measures.hpp"
#include "tests/support/engine_fixture.hpp"

namespace {

using engine::AudioClip;
using engine::AudioPlayback;
using engine::OpenAlBackend;

// At this rate one cycle of the default 441 Hz tone is exactly 50 samples, and a 10 ms stretch is
// 22050 / 100 = 220 samples after integer division.
constexpr int kRate = 22050;

// The default level of 0.5 gives an rms of 0.5 / sqrt(2), about 0.35, which the 0.2 thresholds
// below leave room for. The wave starts at phase zero, so a clip opens without a step.
std::shared_ptr<const AudioClip> tone(double seconds, double hz = 441, float level = 0.5f) {
    std::vector<float> s(static_cast<size_t>(seconds * kRate));
    for (size_t i = 0; i < s.size(); ++i)
        s[i] = level * static_cast<float>(std::sin(2 * std::numbers::pi * hz * static_cast<double>(i) / kRate));
    return AudioClip::fromSamples("tone", std::move(s), kRate);
}

// Fields not named here keep their defaults; a test that needs another one, such as
// ignoreTimeScale, sets it on the returned value.
AudioPlayback playback(std::shared_ptr<const AudioClip> clip, float volume = 1, float pitch = 1, bool loop = false) {
    AudioPlayback p;
    p.clip = std::move(clip);
    p.volume = volume;
    p.pitch = pitch;
    p.loop = loop;
    return p;
}

using audiotest::crossings;
using audiotest::rms;

// How many 10 ms stretches of the output are clearly sounding.
int soundingStretches(const std::vector<float>& s) {
    int n = 0;
    // Each comparison adds 0 or 1, and a last partial stretch is not counted. A 0.5 s render is
    // 11025 samples, so 50 stretches are examined; a 0.2 s tone fills 20 of them.
    for (size_t i = 0; i + kRate / 100 <= s.size(); i += kRate / 100) n += rms(s, i, i + kRate / 100) > 0.05;
    return n;
}

int frames(double seconds) { return static_cast<int>(seconds * kRate); }

// ---- what comes out of the device (rendered offline) ------------------------------------

class OpenAlOffline : public ::testing::Test {
protected:
    // A fatal failure in SetUp keeps the test body from running, so the tests can use the backend
    // without checking it again.
    void SetUp() override {
        backend = OpenAlBackend::createOffline(kRate);
        ASSERT_TRUE(backend) << "OpenAL Soft renders offline (ALC_SOFT_loopback)";
    }
    std::vector<float> hear(double seconds) { return backend->render(frames(seconds)); }

    std::unique_ptr<OpenAlBackend> backend;
};

TEST_F(OpenAlOffline, PlaysTheClipAtItsVolume) {
    backend->play(1, playback(tone(1.0)));
    // The first 20 ms are left out so that the onset of the sound does not weigh on the measured
    // level.
    const double full = rms(hear(0.25), frames(0.02));
    EXPECT_GT(full, 0.2);
    // Playing on an id that is in use replaces its sound. If the first tone kept going underneath,
    // the ratio would come out far above 0.25.
    backend->play(1, playback(tone(1.0), 0.25f));
    const double quarter = rms(hear(0.25), frames(0.02));
    EXPECT_NEAR(quarter / full, 0.25, 0.03);
}

TEST_F(OpenAlOffline, PitchPlaysFaster) {
    backend->play(1, playback(tone(2.0), 1, 1));
    const int normal = crossings(hear(0.5));
    // At pitch 2 the 2 s clip lasts 1 s, still longer than the half second heard, so both counts
    // come from unbroken tone: about 441 crossings, then about 882.
    backend->play(1, playback(tone(2.0), 1, 2));
    EXPECT_NEAR(crossings(hear(0.5)), 2 * normal, normal * 0.05);
}

TEST_F(OpenAlOffline, AOneShotFallsSilentAtItsEndAndALoopGoesOn) {
    backend->play(1, playback(tone(0.2)));
    EXPECT_NEAR(soundingStretches(hear(0.5)), 20, 2);
    backend->play(2, playback(tone(0.2), 1, 1, true));
    const auto looped = hear(0.5);
    // The render holds 50 stretches; two may fall short at the edges. The clip ends after 20, so
    // reaching 48 takes more than two passes through it.
    EXPECT_GE(soundingStretches(looped), 48);
    EXPECT_GT(rms(looped, frames(0.4)), 0.2);
}

TEST_F(OpenAlOffline, StopSilencesAtOnce) {
    backend->play(1, playback(tone(1.0), 1, 1, true));
    // Moves the device into the tone, so that the stop cuts a voice that is really sounding and
    // not one still waiting to start.
    hear(0.1);
    backend->stop(1);
    EXPECT_FALSE(backend->isPlaying(1));
    EXPECT_LT(rms(hear(0.2), frames(0.01)), 1e-3);
    backend->play(1, playback(tone(1.0), 1, 1, true));
    backend->play(2, playback(tone(1.0), 1, 1, true));
    hear(0.1);
    backend->stopAll();
    EXPECT_LT(rms(hear(0.2), frames(0.01)), 1e-3);
}

TEST_F(OpenAlOffline, UpdateChangesAPlayingSoundWithoutRestartingIt) {
    const auto clip = tone(0.4);
    backend->play(1, playback(clip));
    const double full = rms(hear(0.2), frames(0.02));
    // Half of the 0.4 s clip has been heard, so a restart would show as about 40 sounding
    // stretches instead of 20. At quarter volume the rms is about 0.09, still above the 0.05 that
    // counts as sounding.
    backend->update(1, playback(clip, 0.25f));
    const auto rest = hear(0.4);
    // Only what was left of the clip, at the new volume (OpenAL glides to a
    // new gain over a few tens of milliseconds).
    EXPECT_NEAR(soundingStretches(rest), 20, 2);
    // The window from 80 to 180 ms lies after the gain has settled and before the clip ends at 200
    // ms.
    EXPECT_NEAR(rms(rest, frames(0.08), frames(0.18)) / full, 0.25, 0.03);
}

TEST_F(OpenAlOffline, PauseAllSilencesAndResumeAllGoesOnFromThere) {
    backend->play(1, playback(tone(0.3)));
    // An exact count works here: 0.1 s is 2205 samples, which is ten whole stretches, all inside
    // the tone.
    EXPECT_EQ(soundingStretches(hear(0.1)), 10);
    backend->pauseAll();
    EXPECT_LT(rms(hear(0.3), frames(0.01)), 1e-3);
    backend->resumeAll();
    // The 0.2 s the clip had left, not the whole clip again.
    EXPECT_NEAR(soundingStretches(hear(0.5)), 20, 2);
}

TEST_F(OpenAlOffline, AClipKnownByLengthOnlyPlaysItsSynthesizedSound) {
    // This clip has a name and a length but no samples, so the backend has to get the sound from
    // the synthesizer by name.
    backend->play(1, playback(AudioClip::create("shot", 0.3, kRate, 1)));
    EXPECT_GT(rms(hear(0.1)), 0.05);
    backend->play(1, playback(AudioClip::create("no_sound_of_this_name", 0.3, kRate, 1)));
    // The output limiter looks a millisecond ahead: what it held of the shot comes out first.
    EXPECT_EQ(rms(hear(0.3), frames(0.005)), 0);
}

// ---- game time ---------------------------------------------------------------------------

// An engine on a hand-driven clock with the backend installed, so its voices
// move on the frame's game time.
class OpenAlGameClock : public ::testing::Test {
protected:
    OpenAlGameClock() {
        // The system takes ownership of the backend, so the raw pointer is taken before the move
        // and is good only while the engine lives. A constructor cannot use ASSERT_TRUE, so the
        // tests check the pointer first.
        auto b = OpenAlBackend::createOffline(kRate);
        backend = b.get();
        game.install<engine::AudioSystem>(std::move(b));
        game.load([](engine::Scene&) {});
    }
    void seconds(double s) { game.seconds(s); }

    testing_support::EngineFixture game;
    OpenAlBackend* backend = nullptr;
};

TEST_F(OpenAlGameClock, AOneShotEndsOnTheGameClockAsWithoutADevice) {
    ASSERT_TRUE(backend);
    // At pitch 2 the 1 s clip lasts 0.5 s of game time: after 0.4 s it stands at 0.8, and after
    // 0.55 s it is over. Nothing is rendered in this test, so the device alone would never have
    // reached the end.
    backend->play(1, playback(tone(1.0), 1, 2));
    seconds(0.4);
    EXPECT_TRUE(backend->isPlaying(1));
    EXPECT_NEAR(backend->time(1), 0.8, 0.02);
    seconds(0.15);
    EXPECT_FALSE(backend->isPlaying(1));
    EXPECT_EQ(backend->time(1), 0);
    EXPECT_FALSE(backend->audible(1)) << "the device lets go of it with the game";
}

TEST_F(OpenAlGameClock, GameSoundsHoldWhileTimeStandsStillMenuSoundsDoNot) {
    ASSERT_TRUE(backend);
    // Time is stopped before the sound is played, so the voice has to start out held rather than
    // be paused later.
    game.engine->timeState().timeScale = 0;
    backend->play(1, playback(tone(1.0)));
    EXPECT_LT(rms(backend->render(frames(0.2))), 1e-3);
    AudioPlayback menu = playback(tone(1.0));
    menu.ignoreTimeScale = true;
    backend->play(2, menu);
    EXPECT_GT(rms(backend->render(frames(0.2)), frames(0.02)), 0.2);
    // From here on voice 1 is the only one left, so the levels and crossings below are its own.
    backend->stop(2);

    game.engine->timeState().timeScale = 1;
    // Called directly so that the backend takes up the new time scale without a frame being run.
    backend->advance();
    EXPECT_GT(rms(backend->render(frames(0.2)), frames(0.02)), 0.2) << "the game sound goes on";
    game.engine->timeState().timeScale = 0.5;
    backend->advance();
    const int slow = crossings(backend->render(frames(0.4)));
    // At half speed the tone is 220.5 Hz with two crossings a cycle, so 441 a second and about 176
    // in 0.4 s.
    EXPECT_NEAR(slow, 441 * 0.4, 441 * 0.4 * 0.06) << "slow motion plays slower";
}

TEST_F(OpenAlGameClock, ASoundTheDeviceFinishedIsNotStartedAgainByAPause) {
    ASSERT_TRUE(backend);
    backend->play(1, playback(tone(0.2)));
    backend->render(frames(0.3));  // done on the device; no frame has moved game time yet
    game.engine->timeState().timeScale = 0;
    // Holding and releasing is tried both ways, by time scale and by pauseAll. Game time still has
    // the voice near its start, so either way could wrongly set the finished device source going
    // again.
    backend->advance();
    backend->pauseAll();
    backend->resumeAll();
    game.engine->timeState().timeScale = 1;
    backend->advance();
    EXPECT_EQ(rms(backend->render(frames(0.3))), 0);
}

// ---- the samples a clip is played from ---------------------------------------------------

TEST(OpenAlSamples, FullScaleIsClampedNotWrappedAndChannelsMixDown) {
    int rate = 0;
    auto loud = OpenAlBackend::pcmFor(*AudioClip::fromSamples("loud", {1.5f, -2.0f, 1.0f, 0.0f}, kRate), rate);
    EXPECT_EQ(rate, kRate);
    // Both signs scale by 32767, so -2.0 is clamped to -1 and becomes -32767, not -32768.
    EXPECT_EQ(loud, (std::vector<int16_t>{32767, -32767, 32767, 0}));
    // Each pair of samples is averaged into one: (1 - 1) / 2 = 0 and (0.5 + 0.5) / 2 = 0.5. Half
    // of 32767 is 16383.5, hence the tolerance of 1.
    auto stereo = OpenAlBackend::pcmFor(*AudioClip::fromSamples("stereo", {1, -1, 0.5f, 0.5f}, 44100, 2), rate);
    EXPECT_EQ(rate, 44100);
    ASSERT_EQ(stereo.size(), 2u);
    EXPECT_EQ(stereo[0], 0);
    EXPECT_NEAR(stereo[1], 16384, 1);
}

TEST(OpenAlSamples, AClipKnownByLengthOnlyKeepsThatLength) {
    int rate = 0;
    auto shot = OpenAlBackend::pcmFor(*AudioClip::create("shot", 0.3, 22050, 1), rate);
    EXPECT_EQ(rate, engine::SoundSynth::kSampleRate);
    EXPECT_EQ(shot.size(), 6615u);
    // Cut short of the synthesized sound: still ends without a click.
    auto scream = OpenAlBackend::pcmFor(*AudioClip::create("grisk_scream", 0.5, 22050, 1), rate);
    ASSERT_EQ(scream.size(), 11025u);
    EXPECT_LT(std::abs(scream.back()), 200);
    // With no synthesized sound to take a rate from, the clip's own rate is kept: 1 s at 8000 Hz
    // is 8000 zeros.
    auto unknown = OpenAlBackend::pcmFor(*AudioClip::create("no_sound_of_this_name", 1.0, 8000, 1), rate);
    EXPECT_EQ(rate, 8000);
    EXPECT_EQ(unknown, std::vector<int16_t>(8000, 0));
}

// ---- the real device, in a process of its own -------------------------------------------
// OpenAL Soft reads its drivers and settings once per process, so each of
// these runs in a fresh child (the "threadsafe" death-test style re-runs the
// program for the one test).

std::string tempPath(const char* var, const char* suffix) {
    // Set in the parent, so the child (which inherits it) uses the same file.
    if (!std::getenv(var))
        setenv(var, (::testing::TempDir() + "grisk_openal_" + std::to_string(getpid()) + suffix).c_str(), 1);
    // The file name contains the parent's process id. A child that built the name itself would get
    // a different one, so it has to find the variable already set.
    return std::getenv(var);
}

TEST(OpenAlDeviceDeathTest, WithoutADeviceTheGameRunsSilentWithOneWarning) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The statement runs in the child, so its setenv calls do not reach the parent. The pattern is
    // anchored at both ends and must match all of stderr, so a second warning from play or advance
    // would fail the test.
    EXPECT_EXIT(
        {
            setenv("ALSOFT_DRIVERS", "no_such_driver", 1);
            auto b = engine::OpenAlBackend::create();
            const bool silent = dynamic_cast<engine::NullAudioBackend*>(b.get()) != nullptr;
            b->play(1, playback(tone(0.1)));
            b->advance();
            std::_Exit(silent ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "^warning: no sound device; the game runs silent\n$");
}

TEST(OpenAlDeviceDeathTest, TheSoundSystemsOwnComplaintsAboutAMissingCardAreNotPrinted) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            // ALSA's default device on a card that is not there: ALSA has its
            // own say about that, several lines, before the game's warning.
            setenv("ALSOFT_DRIVERS", "alsa", 1);
            setenv("ALSA_CARD", "63", 1);
            auto b = engine::OpenAlBackend::create();
            std::_Exit(dynamic_cast<engine::NullAudioBackend*>(b.get()) ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "^warning: no sound device; the game runs silent\n$");
}

TEST(OpenAlDeviceDeathTest, PlaysIntoTheDeviceItOpens) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const std::string wav = tempPath("GRISK_TEST_WAVE_FILE", ".wav");
    const std::string conf = tempPath("GRISK_TEST_ALSOFT_CONF", ".conf");
    {
        // The inner scope closes the stream, so the settings are on disk before the child reads
        // them. The mono 16-bit format asked for here is what the parsing below relies on.
        std::ofstream c(conf);
        c << "[general]\nchannels = mono\nsample-type = int16\nfrequency = 22050\n[wave]\nfile = " << wav << "\n";
    }
    // Exit code 2 tells a backend that is not OpenAL apart from other failures. The wait is at
    // most 500 x 10 ms = 5 s, and the empty pattern accepts whatever is printed.
    EXPECT_EXIT(
        {
            setenv("ALSOFT_DRIVERS", "wave", 1);
            setenv("ALSOFT_CONF", conf.c_str(), 1);
            auto b = engine::OpenAlBackend::create();
            auto* al = dynamic_cast<engine::OpenAlBackend*>(b.get());
            if (!al) std::_Exit(2);
            al->play(1, playback(engine::SoundSynth::byName("shot"), 1, 1));
            // The file device plays in real time; wait for it to finish the
            // clip (bounded, in case it never does) before closing it.
            for (int i = 0; i < 500 && al->audible(1); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
            b.reset();  // closing the device completes the file
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(0), "");

    std::ifstream in(wav, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::remove(wav.c_str());
    std::remove(conf.c_str());
    // 44 bytes is a RIFF header of 12, a format chunk of 8 + 16 and a data chunk header of 8.
    // Requiring more also keeps the two tag reads below in bounds.
    ASSERT_GT(bytes.size(), 44u);
    ASSERT_EQ(std::string(bytes.data(), 4), "RIFF");
    ASSERT_EQ(std::string(bytes.data() + 8, 4), "WAVE");
    // WAV numbers are little-endian. The cast to uint8_t comes first because char may be signed,
    // and a byte such as 0xFF would otherwise fill the upper bits.
    auto u16 = [&](size_t at) { return unsigned(uint8_t(bytes[at])) | unsigned(uint8_t(bytes[at + 1])) << 8; };
    auto u32 = [&](size_t at) { return u16(at) | u16(at + 2) << 16; };
    unsigned bits = 0;
    std::vector<int16_t> samples;
    // Walks the chunks that follow the RIFF header, skipping unknown ones, so the data need not
    // start at a fixed offset. The condition keeps each 8-byte chunk header inside the file.
    for (size_t at = 12; at + 8 <= bytes.size();) {
        const std::string id(bytes.data() + at, 4);
        const size_t size = u32(at + 4);
        if (id == "fmt ") bits = u16(at + 8 + 14);
        if (id == "data")
            for (size_t i = at + 8; i + 1 < std::min(bytes.size(), at + 8 + size); i += 2)
                samples.push_back(static_cast<int16_t>(u16(i)));
        // Chunks are padded to an even length: one with 5 bytes of content takes up 6.
        at += 8 + size + (size & 1);
    }
    ASSERT_EQ(bits, 16u);
    ASSERT_FALSE(samples.empty());
    int peak = 0;
    for (int16_t s : samples) peak = std::max(peak, std::abs(int(s)));
    EXPECT_GT(peak, 8000) << "the shot is heard in what the device wrote";
}

}  // namespace
