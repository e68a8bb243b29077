// Sound in space as the listener hears it: the fall with distance, which ear
// a sound is in, the room's echo, and a mix that never passes full scale.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

#include "engine/audio/audio_source.hpp"
#include "engine/audio/audio_system.hpp"
#include "engine/audio/null_audio_backend.hpp"
#include "engine/audio/openal_backend.hpp"
#include "engine/audio/reverb_zone.hpp"
#include "engine/audio/sound_synth.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/scene.hpp"
#include "tests/engine/audio/signal_measures.hpp"
#include "tests/support/engine_fixture.hpp"

namespace {

using audiotest::rms;
using engine::AudioClip;
using engine::AudioListenerPose;
using engine::AudioPlayback;
using engine::OpenAlBackend;
using engine::ReverbPreset;
using engine::Vec3;

// The offline mixes run at the clips' own rate, so a tone needs no resampling on its way through.
constexpr int kRate = 22050;

int frames(double seconds) { return static_cast<int>(seconds * kRate); }

// At 441 Hz a cycle is exactly 50 samples. The mean level of the default tone is 0.5 over the
// square root of two, about 0.35.
std::shared_ptr<const AudioClip> tone(double seconds, float level = 0.5f, double hz = 441) {
    std::vector<float> s(static_cast<size_t>(seconds * kRate));
    for (size_t i = 0; i < s.size(); ++i)
        s[i] = level * static_cast<float>(std::sin(2 * std::numbers::pi * hz * static_cast<double>(i) / kRate));
    return AudioClip::fromSamples("tone", std::move(s), kRate);
}

// Loops by default so that a voice doesn't run out while a mix is being rendered; pass false for a
// sound that has to end.
AudioPlayback at(std::shared_ptr<const AudioClip> clip, Vec3 position, bool loop = true) {
    AudioPlayback p;
    p.clip = std::move(clip);
    p.loop = loop;
    p.position = position;
    return p;
}

// One channel of interleaved stereo.
std::vector<float> channel(const std::vector<float>& stereo, size_t which) {
    // The left ear is 0 and the right is 1; the samples alternate between them.
    std::vector<float> out(stereo.size() / 2);
    for (size_t i = 0; i < out.size(); ++i) out[i] = stereo[2 * i + which];
    return out;
}

float peak(const std::vector<float>& s) {
    float m = 0;
    for (float v : s) m = std::max(m, std::abs(v));
    return m;
}

// ---- what the device mixes --------------------------------------------------------------

TEST(SpatialMix, TheGainFallsWithDistanceAsTheInverseClampedModelSays) {
    auto backend = OpenAlBackend::createOffline(kRate);
    ASSERT_TRUE(backend);
    const auto clip = tone(1.0);
    auto heardFrom = [&](AudioPlayback p) {
        // Each measurement reuses voice 1, so the new sound takes the place of the last one. Under
        // fresh ids the voices would add up and spoil the ratios.
        backend->play(1, p);
        // Renders 0.3 s and measures from 0.1 s on, to leave out the start of the voice and
        // whatever remains of the one before.
        return rms(backend->render(frames(0.3)), frames(0.1));
    };
    // One metre is the reference distance, where the gain is 1. Dividing the later levels by this
    // one cancels the tone's own level and leaves the distance gain.
    const double near = heardFrom(at(clip, {0, 0, 1}));
    ASSERT_GT(near, 0.2);
    // Reference 1 m, max 60 m: reference / distance, and nothing past the max.
    struct Case {
        float distance, maxDistance;
        double share;
    } cases[] = {{0.5f, 60, 1.0}, {2, 60, 0.5}, {4, 60, 0.25}, {10, 60, 0.1}, {100, 20, 0.05}};
    // Both ends are clamped: half a metre counts as the reference, giving 1.0 and not 2.0, and 100
    // m with a maximum of 20 counts as 20, giving 1/20.
    for (const Case& c : cases) {
        AudioPlayback p = at(clip, {0, 0, c.distance});
        p.maxDistance = c.maxDistance;
        EXPECT_NEAR(heardFrom(p) / near, c.share, c.share * 0.08) << c.distance << " m";
        // The engine's own formula must agree with what the mixer plays. It is held to rounding
        // error, while the rendered level is allowed 8 percent.
        EXPECT_NEAR(engine::distanceGain(p, AudioListenerPose{}), c.share, 1e-6) << c.distance << " m";
    }
    // A wider reference keeps a loud thing loud further off.
    AudioPlayback wide = at(clip, {0, 0, 8});
    // 4 over 8 gives a half, where a reference of 1 would give an eighth.
    wide.referenceDistance = 4;
    EXPECT_NEAR(heardFrom(wide) / near, 0.5, 0.04);
    // A 2D voice is heard at full volume wherever it is put.
    AudioPlayback flat = at(clip, {0, 0, 30});
    // As a spatial voice at 30 m it would be down to a thirtieth.
    flat.spatial = false;
    EXPECT_NEAR(heardFrom(flat) / near, 1.0, 0.08);
}

TEST(SpatialMix, ASoundIsInTheEarOnItsSideAsTheListenerFaces) {
    auto backend = OpenAlBackend::createOffline(kRate, 2);
    ASSERT_TRUE(backend);
    const auto clip = tone(1.0);
    struct Case {
        const char* what;
        // Position, forward, up. Facing +Z with +Y up, +X is on the right; turning to face +X puts
        // +Z on the left. The last case moves ears and source together by (10, 0, 10), so it fails
        // if the source's position is taken as relative to the origin and not to the ears.
        AudioListenerPose ears;
        Vec3 source;
        bool right;
    } cases[] = {
        {"+X seen facing +Z", {}, {3, 0, 0}, true},
        {"-X seen facing +Z", {}, {-3, 0, 0}, false},
        {"+X seen facing -Z", {{0, 0, 0}, {0, 0, -1}, {0, 1, 0}}, {3, 0, 0}, false},
        {"ahead on the left, facing +X", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {3, 0, 2}, false},
        {"ahead on the left, facing +X from elsewhere", {{10, 0, 10}, {1, 0, 0}, {0, 1, 0}}, {13, 0, 12}, false},
    };
    for (const Case& c : cases) {
        backend->setListener(c.ears);
        backend->play(1, at(clip, c.source));
        const auto out = backend->render(frames(0.3));
        const double left = rms(channel(out, 0), frames(0.1)), right = rms(channel(out, 1), frames(0.1));
        // Rules out silence first, so that a failed comparison below means the wrong ear and not a
        // missing sound.
        ASSERT_GT(left + right, 0.05) << c.what;
        if (c.right)
            EXPECT_GT(right, 1.5 * left) << c.what;
        else
            EXPECT_GT(left, 1.5 * right) << c.what;
    }
}

TEST(SpatialMix, AManyVoicedMixAtFullGainNeverPassesFullScale) {
    auto backend = OpenAlBackend::createOffline(kRate, 2);
    ASSERT_TRUE(backend);
    backend->setReverb(ReverbPreset::Hall);
    // The loudest clips the game has, all at once, at the listener and around it.
    const char* loud[] = {"shot", "bang", "grisk_scream", "lamp_break", "music", "heartbeat"};
    // A new id for each voice, so that all 49 sound together and none replaces another.
    engine::VoiceId id = 1;
    for (int round = 0; round < 8; ++round)
        for (const char* name : loud) {
            // The spatial rounds stay within about 1.6 m of the listener, so distance takes little
            // off the sum.
            AudioPlayback p = at(engine::SoundSynth::make(name), {float(round % 3) - 1, 0, 0.2f * float(round)});
            p.spatial = round % 2 == 0;
            backend->play(id++, p);
        }
    // A full-scale tone right at the listener: alone it already reaches the limit, so the rest of
    // the mix has no headroom.
    backend->play(id++, at(tone(1.0, 1.0f), {0, 0, 0}));
    const auto out = backend->render(frames(1.0));
    // Full scale, give or take the last bit of the limiter's float gain
    // (unlimited, this mix peaks near 9).
    EXPECT_LE(peak(out), std::nextafter(1.0f, 2.0f));
    // Held down, not silenced.
    EXPECT_GT(rms(out), 0.2);
}

TEST(SpatialMix, ARoomLeavesAnEchoAfterTheSoundAndNoneLeavesNothing) {
    auto backend = OpenAlBackend::createOffline(kRate);
    ASSERT_TRUE(backend);
    if (!backend->hasReverb()) GTEST_SKIP() << "this OpenAL has no effects";
    const auto click = tone(0.05, 0.8f);
    auto tailAfter = [&](ReverbPreset preset, bool spatial) {
        // The last room's tail dies away first.
        backend->render(frames(3.0));
        backend->setReverb(preset);
        // Played once, not looped: the click must end for its tail to be heard alone.
        AudioPlayback p = at(click, {0, 0, 2}, false);
        p.spatial = spatial;
        backend->play(1, p);
        const auto out = backend->render(frames(0.6));
        // The click lasts 0.05 s, so anything from 0.15 s on is echo.
        return rms(out, frames(0.15), frames(0.6));
    };
    EXPECT_LT(tailAfter(ReverbPreset::None, true), 1e-4);
    const double hall = tailAfter(ReverbPreset::Hall, true);
    EXPECT_GT(hall, 1e-3);
    EXPECT_GT(hall, tailAfter(ReverbPreset::Room, true)) << "a hall rings longer than a room";
    // The same room that gave an audible tail above, so only the voice being 2D can account for
    // the silence.
    EXPECT_LT(tailAfter(ReverbPreset::Hall, false), 1e-4) << "the UI and music play dry";
}

TEST(SpatialMix, AWalledOffSoundIsQuieterAndDuller) {
    auto backend = OpenAlBackend::createOffline(kRate);
    ASSERT_TRUE(backend);
    auto heard = [&](double hz, float occlusion) {
        AudioPlayback p = at(tone(1.0, 0.5f, hz), {0, 0, 1});
        p.occlusion = occlusion;
        backend->play(1, p);
        const double level = rms(backend->render(frames(0.4)), frames(0.1));
        // Stopped so that the next measurement starts without this tone.
        backend->stop(1);
        // In decibels a gain becomes a difference, so the wall's effect can be read by subtracting
        // two levels.
        return 20 * std::log10(level);
    };
    const double lowClear = heard(200, 0), lowWalled = heard(200, 1);
    EXPECT_NEAR(lowWalled - lowClear, 20 * std::log10(engine::kOcclusionGain), 1.0) << "the wall's gain";
    // Comes after the gain check, which holds with or without filters, so that part still runs
    // where the rest is skipped.
    if (!backend->hasReverb()) GTEST_SKIP() << "this OpenAL has no filters: the wall only lowers the gain";
    const double highClear = heard(8000, 0), highWalled = heard(8000, 1);
    // Six decibels is half the amplitude, on top of what the low tone loses.
    EXPECT_LT(highWalled - highClear, lowWalled - lowClear - 6) << "the highs lose more";
    // Played after the walled tone on the same voice, to catch a filter left on from it.
    EXPECT_NEAR(heard(8000, 0), highClear, 0.5) << "clear again, the filter is off";
}

TEST(SpatialMix, WithoutAnEngineANewRoomsEchoIsThereAtOnce) {
    auto backend = OpenAlBackend::createOffline(kRate);
    ASSERT_TRUE(backend);
    if (!backend->hasReverb()) GTEST_SKIP() << "this OpenAL has no effects";
    backend->setReverb(ReverbPreset::Hall);
    EXPECT_EQ(backend->reverbBlend(), 1.0f) << "no engine, no glide";
}

// ---- sources in a scene ------------------------------------------------------------------

struct SceneAudio : ::testing::Test, testing_support::EngineFixture {
    // The audio system owns the backend; this pointer is for looking inside and goes stale once
    // the system is given another one.
    engine::NullAudioBackend* backend = nullptr;
    engine::GameObject* camera = nullptr;

    SceneAudio() {
        auto b = std::make_unique<engine::NullAudioBackend>();
        // Taken before the move below, which leaves b empty.
        backend = b.get();
        auto& audio = install<engine::AudioSystem>(std::move(b));
        // The lambda reads camera anew on each call, so a test can set it later, inside load. With
        // no camera it returns null.
        audio.setListenerLocator([this]() -> const engine::Transform* { return camera ? &camera->transform() : nullptr; });
    }

    engine::AudioSource& source(engine::Scene& s, const char* name, Vec3 where, bool flat = false) {
        auto& o = s.createObject(name);
        o.transform().setPosition(where);
        auto& a = o.addComponent<engine::AudioSource>();
        a.setClip(tone(1.0));
        a.setLoop(true);
        a.set2D(flat);
        return a;
    }
    // The gain that reached the backend, with volume, distance and walls in it. value() throws if
    // the source has no voice there, so a frame has to run first.
    float heard(const engine::AudioSource& a) const { return backend->voice(a.voiceId()).value().heardGain; }
};

TEST_F(SceneAudio, SoundsFollowTheirObjectsAndTheListenerFollowsTheCamera) {
    engine::AudioSource *walker = nullptr, *music = nullptr;
    load([&](engine::Scene& s) {
        camera = &s.createObject("Camera");
        walker = &source(s, "Walker", {0, 0, 2});
        walker->setVolume(0.8f);
        music = &source(s, "Music", {0, 0, 40}, true);
    });
    frames(1);
    // Volume 0.8 times 1/2 for two metres. The source's own heardGain below leaves the volume out
    // and stays at 0.5.
    EXPECT_NEAR(heard(*walker), 0.4f, 1e-4);
    EXPECT_EQ(walker->heardGain(), 0.5f);
    walker->gameObject().transform().setPosition({0, 0, 8});
    // A moved transform reaches the backend only when a frame runs, so each change here is
    // followed by one.
    frames(1);
    EXPECT_EQ(backend->voice(walker->voiceId())->playback.position, Vec3(0, 0, 8));
    EXPECT_NEAR(heard(*walker), 0.1f, 1e-4);
    // The camera walks up to it; the music stays where it was, at the ears.
    camera->transform().setPosition({0, 0, 7});
    frames(1);
    EXPECT_EQ(backend->listener().position, Vec3(0, 0, 7));
    EXPECT_NEAR(heard(*walker), 0.8f, 1e-4);
    EXPECT_EQ(heard(*music), 1.0f);
    camera->transform().setEulerAngles({0, 90, 0});
    frames(1);
    // A yaw of 90 degrees turns the view from +Z to +X.
    EXPECT_NEAR(backend->listener().forward.x, 1, 1e-5);
}

TEST_F(SceneAudio, TheReverbIsTheSmallestZoneAroundTheListenerElseTheScenes) {
    // Returns the object and not the zone, so that a test can switch it off. A zone for the whole
    // scene needs no size.
    auto zone = [](engine::Scene& s, ReverbPreset preset, Vec3 centre, Vec3 size, bool whole = false) {
        auto& o = s.createObject("Zone");
        o.transform().setPosition(centre);
        auto& z = o.addComponent<engine::ReverbZone>();
        z.preset = preset;
        z.size = size;
        z.wholeScene = whole;
        return &o;
    };
    engine::GameObject* hallway = nullptr;
    load([&](engine::Scene& s) {
        camera = &s.createObject("Camera");
        zone(s, ReverbPreset::Forest, {}, {}, true);
        zone(s, ReverbPreset::House, {0, 0, 0}, {20, 6, 20});
        // Lies inside the house zone and spans x from 1 to 9 and z from -1 to 1. So 8.9 is still
        // in the hallway, while 9.1 is out of it but within the house, which reaches to 10. At 30
        // only the zone for the whole scene is left.
        hallway = zone(s, ReverbPreset::Hallway, {5, 1, 0}, {8, 3, 2});
    });
    auto audio = [] { return engine::AudioSystem::find()->reverb(); };
    struct Case {
        Vec3 ears;
        ReverbPreset heard;
    } cases[] = {
        {{0, 1, 5}, ReverbPreset::House},
        {{5, 1, 0}, ReverbPreset::Hallway},
        {{8.9f, 1, 0.9f}, ReverbPreset::Hallway},
        {{9.1f, 1, 0}, ReverbPreset::House},
        {{30, 1, 0}, ReverbPreset::Forest},
    };
    for (const Case& c : cases) {
        camera->transform().setPosition(c.ears);
        frames(1);
        EXPECT_EQ(audio(), c.heard) << c.ears.x << " " << c.ears.z;
        EXPECT_EQ(backend->reverb(), c.heard);
    }
    camera->transform().setPosition({5, 1, 0});
    hallway->setActive(false);
    frames(1);
    EXPECT_EQ(audio(), ReverbPreset::House) << "a zone switched off no longer counts";
    // A new scene without zones is dry.
    load([&](engine::Scene& s) { camera = &s.createObject("Camera"); });
    frames(1);
    EXPECT_EQ(audio(), ReverbPreset::None);
}

TEST_F(SceneAudio, AWallBetweenMufflesASoundAFewTestedAFrameInTurn) {
    std::vector<engine::AudioSource*> behind;
    engine::AudioSource *clear = nullptr, *flat = nullptr;
    load([&](engine::Scene& s) {
        camera = &s.createObject("Camera");
        // A wall along x = 5: whatever lies beyond it is walled off.
        for (int i = 0; i < 20; ++i) behind.push_back(&source(s, "Behind", {8, 0, float(i)}));
        clear = &source(s, "Clear", {3, 0, 0});
        flat = &source(s, "Music", {20, 0, 0}, true);
    });
    size_t tested = 0;
    // Holds a reference to the local count, so it must not stay installed past this test; the end
    // of the test clears the wall test.
    engine::AudioSystem::find()->setWallTest([&](const Vec3& ears, const Vec3& sound) {
        ++tested;
        EXPECT_EQ(ears, Vec3(0, 0, 0));
        return sound.x > 5;
    });
    frames(1);
    EXPECT_EQ(tested, engine::AudioSystem::kWallTestsPerFrame) << "a handful a frame, not every sound";
    // With the frame above this makes four, enough for one full round. A count of exactly 21 also
    // shows that no sound took a second turn and that the 2D one was never tested.
    frames(3);
    EXPECT_EQ(tested, 21u) << "each of the 21 world sounds once in four frames";
    for (auto* a : behind) {
        EXPECT_EQ(a->occlusion(), 1.0f);
        // The source's own gain covers distance alone; the wall's share is applied on top of it in
        // what the backend plays.
        EXPECT_NEAR(heard(*a), a->heardGain() * engine::kOcclusionGain, 1e-5);
    }
    EXPECT_EQ(clear->occlusion(), 0.0f);
    EXPECT_EQ(flat->occlusion(), 0.0f) << "a 2D sound has no wall to be behind";
    // The listener walks round the wall: the sounds come clear again in turn.
    engine::AudioSystem::find()->setWallTest([](const Vec3&, const Vec3&) { return false; });
    // Two frames more than a round takes, so every source gets its turn wherever the round stood
    // when the test was swapped.
    frames(6);
    for (auto* a : behind) EXPECT_EQ(a->occlusion(), 0.0f);
    engine::AudioSystem::find()->setWallTest(nullptr);
}

TEST_F(SceneAudio, ARoomsEchoGlidesInOverAFractionOfASecond) {
    auto offline = OpenAlBackend::createOffline(kRate);
    if (!offline) GTEST_SKIP() << "this OpenAL cannot render off the device";
    if (!offline->hasReverb()) GTEST_SKIP() << "this OpenAL has no effects";
    // Kept before the move, because the system owns the mixer from the next line on.
    OpenAlBackend* mix = offline.get();
    engine::AudioSystem::find()->setBackend(std::move(offline));
    // The silent backend has been replaced, so the fixture's pointer is cleared and heard() cannot
    // be used in this test.
    backend = nullptr;
    load([&](engine::Scene& s) {
        camera = &s.createObject("Camera");
        auto& room = s.createObject("Room").addComponent<engine::ReverbZone>();
        room.preset = ReverbPreset::Hall;
        room.size = {10, 4, 10};
    });
    frames(1);
    EXPECT_EQ(mix->reverb(), ReverbPreset::Hall);
    // The blend measures how far the change to the latest preset has come, with 1 as arrived. One
    // frame must leave it under half, or the echo would jump in.
    EXPECT_LT(mix->reverbBlend(), 0.5f) << "just come in";
    seconds(0.3);
    EXPECT_GT(mix->reverbBlend(), 0.2f);
    EXPECT_LT(mix->reverbBlend(), 1.0f) << "still on its way";
    seconds(0.5);
    // About 0.8 s after the room was entered, the glide is over and sits at exactly 1.
    EXPECT_EQ(mix->reverbBlend(), 1.0f);
    // Out of the room: the echo glides away to dry.
    camera->transform().setPosition({30, 0, 0});
    frames(1);
    EXPECT_EQ(mix->reverb(), ReverbPreset::None);
    // Leaving starts a new glide, toward dry, so the blend drops back from 1 although the echo is
    // fading out.
    EXPECT_LT(mix->reverbBlend(), 0.5f);
    seconds(1);
    EXPECT_EQ(mix->reverbBlend(), 1.0f);
}

}  // namespace
