/*
 * Judges the synth's sounds by measurement, since a test cannot listen: level, zero crossings,
 * likeness to a delayed copy and the onsets of loud stretches stand in for loudness, pitch, rhythm
 * and fading. Most checks take raw samples from SoundSynth::make through samplesOf, so no cache
 * has a part in them. The last group turns to how clips are made and shared: generate with a
 * chosen seed, and byName with and without a running engine. Thresholds are loose bounds on a
 * sound's character, so a retuned sound passes while it keeps that character.
 */
#include "engine/audio/sound_synth.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio_system.hpp"
#include "engine/core/debug.hpp"
#include "engine/core/engine.hpp"
#include "tests/support/engine_fixture.hpp"
#include "tests/engine/audio/signal_measures.hpp"
#include "tests/support/log_capture.hpp"
#include "tests/support/loudness.hpp"

namespace {

using engine::SoundSynth;

using audiotest::rms;

// A pure tone crosses zero twice a cycle, so the result is about twice its frequency: 400 means
// roughly 200 Hz. The samples must not be empty, as their duration is the divisor.
double zeroCrossingsPerSecond(const std::vector<float>& s) {
    return audiotest::crossings(s) / (double(s.size()) / SoundSynth::kSampleRate);
}

// How alike the sound is to itself `lag` samples later, -1..1.
double selfSimilarity(const std::vector<float>& s, size_t lag) {
    // A correlation over the part where the sound and its shifted copy overlap. Each side is
    // normalized by its own energy, so loudness cancels out. The lag must be shorter than the
    // sound, and neither side may be silent.
    double ab = 0, aa = 0, bb = 0;
    for (size_t i = 0; i + lag < s.size(); ++i) {
        ab += double(s[i]) * s[i + lag];
        aa += double(s[i]) * s[i];
        bb += double(s[i + lag]) * s[i + lag];
    }
    return ab / std::sqrt(aa * bb);
}

// The synth's own samples, not a cache's: these tests are about the sounds.
std::vector<float> samplesOf(const std::string& name) { return SoundSynth::make(name)->samples(); }

// Rounds down to a whole sample: at(0.01) is 220, not 220.5.
size_t at(double seconds) { return static_cast<size_t>(seconds * SoundSynth::kSampleRate); }

// ---- every clip --------------------------------------------------------------------------

TEST(SoundSynth, EveryClipIsAudibleMonoAndWithinFullScale) {
    // A sound added to or taken from the synth changes this count, and belongs in the lists of
    // LoopsAreTheAmbientSounds too: eleven loops and eleven one-shots make the 22.
    ASSERT_EQ(SoundSynth::names().size(), 22u);
    for (const std::string& name : SoundSynth::names()) {
        auto clip = SoundSynth::byName(name);
        ASSERT_TRUE(clip) << name;
        EXPECT_EQ(clip->name(), name);
        EXPECT_EQ(clip->sampleRate(), 22050) << name;
        EXPECT_EQ(clip->channels(), 1) << name;
        EXPECT_GE(clip->length(), 0.2) << name;
        EXPECT_LE(clip->length(), 16.0) << name;
        const auto& s = clip->samples();
        float peak = 0;
        for (float v : s) {
            // Must come before the max: comparing with a NaN is false, so std::max would keep the
            // old peak and the bad sample would go unseen.
            ASSERT_TRUE(std::isfinite(v)) << name;
            peak = std::max(peak, std::abs(v));
        }
        EXPECT_LE(peak, 1.0f) << name;
        EXPECT_GT(peak, 0.3f) << name << " is too quiet to hear";
        // The peak alone would let a single spike in a silent clip pass; the mean level would not.
        EXPECT_GT(rms(s), 0.02) << name << " is mostly silence";
    }
}

TEST(SoundSynth, EveryClipStartsAndEndsWithoutAClick) {
    for (const std::string& name : SoundSynth::names()) {
        const std::vector<float> s = samplesOf(name);
        EXPECT_LT(std::abs(s.front()), 0.02f) << name;
        // A loop's end runs on into its start (LoopsJoinUpAtTheSeam); a one-shot's is heard.
        if (!SoundSynth::isLoop(name)) {
            EXPECT_LT(std::abs(s.back()), 0.02f) << name;
            // The last 2 ms, 44 samples, because one sample near zero may just be the wave passing
            // through.
            EXPECT_LT(rms(s, s.size() - at(0.002)), 0.02) << name << " ends in silence";
        }
    }
}

TEST(SoundSynth, EveryNoteSwellsInAndDiesAwayWithoutAStep) {
    for (const std::string& name : SoundSynth::names()) {
        const std::vector<float> s = samplesOf(name);
        // Gives the sample index of each sudden change in level, and nothing for a smooth sound.
        const auto found = loudness::steps(s, SoundSynth::kSampleRate);
        EXPECT_TRUE(found.empty()) << name << " steps at " << (found.empty() ? 0.0 : double(found[0]) / SoundSynth::kSampleRate)
                                   << " s (" << found.size() << " in all)";
    }
    // The finder finds what it is for: a tone switched on at full level inside a
    // quieter one, and a burst out of silence.
    std::vector<float> tone(22050), burst(22050, 0.0f);
    // At sample 11000 the added cosine stands at cos(220), about 0.996, so the tone jumps by
    // nearly 0.5 between two samples. The quiet sine under it runs on unbroken, which leaves
    // exactly one step to find.
    for (size_t i = 0; i < tone.size(); ++i)
        tone[i] = float(0.1 * std::sin(0.01 * double(i)) + (i >= 11000 ? 0.5 * std::cos(0.02 * double(i)) : 0.0));
    for (size_t i = 5000; i < 6000; ++i) burst[i] = float(0.5 * std::sin(0.3 * double(i)));
    EXPECT_EQ(loudness::steps(tone, 22050).size(), 1u);
    EXPECT_EQ(loudness::steps(burst, 22050).size(), 2u) << "its start and its end";
}

TEST(SoundSynth, TheMusicAndTheDroneKeepTheirLevelThroughAPhonesSpeaker) {
    // A phone plays little under 300 Hz: what passes must be most of the sound.
    for (const char* name : {"music", "drone"}) {
        const std::vector<float> mono = samplesOf(name);
        std::vector<float> stereo(mono.size() * 2);
        // Both channels get the same sample, so the stereo copy has the level of the mono one.
        for (size_t i = 0; i < mono.size(); ++i) stereo[2 * i] = stereo[2 * i + 1] = mono[i];
        const auto phone = loudness::filtered(stereo, loudness::highPass(SoundSynth::kSampleRate, 300));
        const size_t n = mono.size();
        // Ten decibels down is about a third of the amplitude, the most the high-pass may take
        // away.
        EXPECT_GT(loudness::rmsDb(phone, 0, n), loudness::rmsDb(stereo, 0, n) - 10) << name;
    }
}

TEST(SoundSynth, LoopsAreTheAmbientSounds) {
    for (const char* loop : {"forest", "drone", "electric_buzz", "hiss", "tv_glitch", "electric_hum", "house", "music",
                             "grisk_steps", "grisk_breath", "yard"})
        EXPECT_TRUE(SoundSynth::isLoop(loop)) << loop;
    for (const char* once : {"shot", "bang", "grisk_scream", "grisk_death", "player_death", "notification",
                             "lamp_break", "heartbeat", "door_creak", "death_sting", "win_sting"})
        EXPECT_FALSE(SoundSynth::isLoop(once)) << once;
}

TEST(SoundSynth, LoopsJoinUpAtTheSeam) {
    for (const std::string& name : SoundSynth::names()) {
        if (!SoundSynth::isLoop(name)) continue;
        const std::vector<float> s = samplesOf(name);
        // Across the seam (last sample, then the first) the wave moves no more
        // than it does on either side of it.
        const size_t n = s.size();
        // The sample steps just inside the start and the end set the scale for the step across the
        // seam. The small constant added below keeps a wave that is nearly flat there from failing
        // on rounding.
        const float around = std::max(std::abs(s[1] - s[0]), std::abs(s[n - 1] - s[n - 2]));
        EXPECT_LE(std::abs(s.front() - s.back()), 2 * around + 1e-3f) << name;
    }
}

// ---- what each one sounds like -----------------------------------------------------------

TEST(SoundSynth, ShotAndBangAreOverQuickly) {
    for (const char* name : {"shot", "bang"}) {
        const std::vector<float> s = samplesOf(name);
        const double length = double(s.size()) / SoundSynth::kSampleRate;
        // The first 50 ms against the last 30 percent of the clip, whatever its length.
        EXPECT_GT(rms(s, 0, at(0.05)), 10 * rms(s, at(length * 0.7))) << name << " loud at once, then fades";
    }
}

TEST(SoundSynth, NotificationIsTwoBlipsWithAGapBetween) {
    const std::vector<float> s = samplesOf("notification");
    // Loud and quiet stretches of 10 ms: two loud runs, quiet between.
    std::vector<bool> loud;
    // A window that would run past the end is left out, so each level is taken over a full 220
    // samples.
    for (size_t i = 0; i + at(0.01) <= s.size(); i += at(0.01)) loud.push_back(rms(s, i, i + at(0.01)) > 0.05);
    int runs = 0;
    // Counts the changes from quiet to loud; a clip that is loud from its first window counts as a
    // run too.
    for (size_t i = 0; i < loud.size(); ++i) runs += loud[i] && (i == 0 || !loud[i - 1]);
    EXPECT_EQ(runs, 2);
    // The second blip is higher than the first.
    const std::vector<float> first(s.begin() + at(0.04), s.begin() + at(0.16)),
        second(s.begin() + at(0.22), s.begin() + at(0.34));
    // Both cuts are 0.12 s long and lie inside a blip, so neither takes in the gap. Crossings
    // follow pitch, so this asks for a second blip at least a fifth higher in frequency.
    EXPECT_GT(zeroCrossingsPerSecond(second), zeroCrossingsPerSecond(first) * 1.2);
}

TEST(SoundSynth, DroneIsLowAndHissIsHigh) {
    // The drone is low, whatever its overtones: a 55 Hz root under its fifth
    // comes round every 1/27.5 s.
    EXPECT_GT(selfSimilarity(samplesOf("drone"), 802), 0.9);
    // 200 samples are half a cycle of 55 Hz, where the root is upside down against itself. Without
    // this check, a sound that resembles itself at any lag would pass the one above.
    EXPECT_LT(selfSimilarity(samplesOf("drone"), 200), 0.5);
    EXPECT_GT(zeroCrossingsPerSecond(samplesOf("hiss")), 3000);
}

TEST(SoundSynth, ElectricBuzzRepeatsFiftyTimesASecond) {
    const std::vector<float> s = samplesOf("electric_buzz");
    // One fiftieth of a second is 441 samples.
    EXPECT_GT(selfSimilarity(s, SoundSynth::kSampleRate / 50), 0.8);
    // 257 samples, a little over half of the 441-sample period, so a sound with that period should
    // not match itself here.
    EXPECT_LT(selfSimilarity(s, SoundSynth::kSampleRate / 100 + 37), 0.5) << "not just any steady tone";
}

TEST(SoundSynth, DeathsFadeAwayToTheEnd) {
    for (const char* name : {"grisk_death", "player_death"}) {
        const std::vector<float> s = samplesOf(name);
        EXPECT_GT(rms(s, 0, s.size() / 2), 1.5 * rms(s, s.size() / 2)) << name;
    }
}

// Loud runs of `window` long stretches, and where each starts (seconds).
std::vector<double> loudRuns(const std::vector<float>& s, double threshold, double window = 0.01) {
    // Only a change from quiet to loud is recorded, and a sound loud from its first window starts
    // at 0. Starts fall on window boundaries, so they are no finer than the window, and a gap
    // shorter than a window may not split a run.
    std::vector<double> starts;
    bool was = false;
    for (size_t i = 0; i + at(window) <= s.size(); i += at(window)) {
        const bool loud = rms(s, i, i + at(window)) > threshold;
        if (loud && !was) starts.push_back(double(i) / SoundSynth::kSampleRate);
        was = loud;
    }
    return starts;
}

// How much the level of 20 ms stretches wanders, relative to its mean.
double levelSpread(const std::vector<float>& s) {
    // The standard deviation of the levels over their mean, so overall volume doesn't matter:
    // levels of 1 and 3 have mean 2 and deviation 1, giving 0.5. It needs at least one full window
    // and a sound that is not silent, as the mean is the divisor.
    std::vector<double> levels;
    for (size_t i = 0; i + at(0.02) <= s.size(); i += at(0.02)) levels.push_back(rms(s, i, i + at(0.02)));
    double mean = 0, var = 0;
    for (double l : levels) mean += l / double(levels.size());
    for (double l : levels) var += (l - mean) * (l - mean) / double(levels.size());
    return std::sqrt(var) / mean;
}

TEST(SoundSynth, TwoBeatSoundsAreTwoBeatsApart) {
    struct Case {
        const char* name;
        double gap;       // seconds between the two onsets
        double maxPitch;  // zero crossings a second: both are low thuds
    } cases[] = {{"heartbeat", 0.28, 400}, {"grisk_steps", 0.4, 1500}};
    for (const Case& c : cases) {
        const std::vector<float> s = samplesOf(c.name);
        const auto runs = loudRuns(s, 0.08);
        // Asserted, not expected, because runs[1] is read next.
        ASSERT_EQ(runs.size(), 2u) << c.name;
        // The tolerance is three of the 10 ms windows, since each onset is known only to its
        // window.
        EXPECT_NEAR(runs[1] - runs[0], c.gap, 0.03) << c.name;
        EXPECT_LT(zeroCrossingsPerSecond(s), c.maxPitch) << c.name;
    }
    EXPECT_GT(rms(samplesOf("heartbeat"), at(0.0), at(0.1)), rms(samplesOf("heartbeat"), at(0.28), at(0.38)))
        << "lub louder than dub";
}

TEST(SoundSynth, TheBreathGoesInThenOutAndTheDoorCreaksInTheMiddle) {
    // Windows of 0.1 s, ten times the usual, smooth over the flutter inside a breath that would
    // otherwise split it into many runs.
    const auto breath = loudRuns(samplesOf("grisk_breath"), 0.05, 0.1);
    ASSERT_EQ(breath.size(), 2u);
    EXPECT_GT(breath[1] - breath[0], 0.7);
    const std::vector<float> door = samplesOf("door_creak");
    // A creak is neither a rumble nor a hiss, and keeps creaking most of its length.
    EXPECT_GT(zeroCrossingsPerSecond(door), 600);
    EXPECT_LT(zeroCrossingsPerSecond(door), 4000);
    EXPECT_GT(rms(door, at(1.0), at(1.3)), 0.1 * rms(door, at(0.3), at(0.6)));
}

TEST(SoundSynth, AmbienceIsSteadyAndTheGlitchStutters) {
    // Room tone, hum and music hold their level; a glitching TV jumps about.
    for (const char* steady : {"house", "electric_hum", "hiss"}) EXPECT_LT(levelSpread(samplesOf(steady)), 0.45) << steady;
    // The same bound that the steady sounds stay under, so the two kinds cannot overlap.
    EXPECT_GT(levelSpread(samplesOf("tv_glitch")), 0.45);
    EXPECT_LT(zeroCrossingsPerSecond(samplesOf("house")), 600) << "a house hums low";
    EXPECT_LT(zeroCrossingsPerSecond(samplesOf("music")), 600) << "dark and slow";
    EXPECT_GT(selfSimilarity(samplesOf("electric_hum"), SoundSynth::kSampleRate / 50), 0.95);
}

TEST(SoundSynth, MusicIsALongLoopThatSwells) {
    const std::vector<float> m = samplesOf("music");
    EXPECT_NEAR(double(m.size()) / SoundSynth::kSampleRate, 16.0, 1e-3);
    // Its two-bar swell: quiet at the start of a bar, full in the middle.
    EXPECT_GT(rms(m, at(3.6), at(4.4)), 1.5 * rms(m, at(7.6), at(8.4)));
}

// ---- making them -------------------------------------------------------------------------

TEST(SoundSynth, SameSeedSameSoundOtherSeedOtherSound) {
    for (const char* name : {"shot", "forest", "lamp_break", "grisk_scream"}) {
        auto a = SoundSynth::generate(name, 7), b = SoundSynth::generate(name, 7), c = SoundSynth::generate(name, 8);
        // generate returns null for a name it doesn't know, so the pointers are checked before
        // use.
        ASSERT_TRUE(a && b && c);
        EXPECT_EQ(a->samples(), b->samples()) << name;
        EXPECT_NE(a->samples(), c->samples()) << name;
    }
}

TEST(SoundSynth, ByNameIsMadeOncePerEngineAndSharedInIt) {
    // Declared outside the first engine's block so that the clip outlives it. Holding it also
    // keeps its address taken, so the new engine's clip cannot land there and look like the same
    // one.
    std::shared_ptr<const engine::AudioClip> first;
    {
        testing_support::EngineFixture f;
        first = SoundSynth::byName("forest");
        EXPECT_EQ(first, SoundSynth::byName("forest"));
        ASSERT_TRUE(engine::AudioSystem::find());
        // Two requests, one clip in the cache.
        EXPECT_EQ(engine::AudioSystem::find()->synthClips().size(), 1u);
    }
    testing_support::EngineFixture next;
    const auto again = SoundSynth::byName("forest");
    EXPECT_NE(again, first) << "a new engine makes its own";
    EXPECT_EQ(again->samples(), first->samples());
}

TEST(SoundSynth, WithoutAnEngineByNameMakesTheSameSoundAfresh) {
    // byName turns to the current engine when there is one, so an engine left running by another
    // test would make this one meaningless.
    ASSERT_FALSE(engine::Engine::hasCurrent());
    const auto a = SoundSynth::byName("shot"), b = SoundSynth::byName("shot");
    // Both clips are alive here, so different addresses do mean two separate clips.
    EXPECT_NE(a, b);
    EXPECT_EQ(a->samples(), b->samples());
}

TEST(SoundSynth, UnknownNameGivesAShortSilenceAndSaysSoOncePerEngine) {
    testing_support::LogCapture log;
    testing_support::EngineFixture f;
    auto clip = SoundSynth::byName("no_such_sound");
    ASSERT_TRUE(clip);
    EXPECT_GT(clip->length(), 0);
    EXPECT_LE(clip->length(), 0.5);
    EXPECT_EQ(rms(clip->samples()), 0);
    // The silence is cached under the unknown name as well, which is what keeps the second request
    // from logging again.
    EXPECT_EQ(SoundSynth::byName("no_such_sound"), clip);
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_NE(log.lines[0].find("no_such_sound"), std::string::npos);
    // generate gives null where byName gives silence, so its callers have to check.
    EXPECT_FALSE(SoundSynth::generate("no_such_sound", 1));
}

}  // namespace
