// The scenes as a player hears them: the window's game, stepped frame by
// frame on a manual clock, mixes into OpenAL Soft's loopback device (the same
// mixer and limiter as the speaker's, rendered exactly as much as each frame's
// time) and the recording is measured: never a silent second, one loudness
// from scene to scene, the scare the loudest moment, the music heard, a phone
// speaker's high-pass, no clicks, the player's gun centred, rooms that ring.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

#include "app/window_game.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/audio/audio_system.hpp"
#include "engine/audio/openal_backend.hpp"
#include "engine/audio/sound_synth.hpp"
#include "engine/core/clock.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/screen.hpp"
#include "engine/core/time.hpp"
#include "engine/core/transform.hpp"
#include "engine/render/camera.hpp"
#include "game/shell/scenes.hpp"
#include "game/shooter/grisk_spawner.hpp"
#include "game/story/safe_screamer.hpp"
#include "game/survival/survival_grisk_spawner.hpp"
#include "scenes/game.hpp"
#include "tests/support/loudness.hpp"

namespace {

namespace fs = std::filesystem;

constexpr int kRate = 48000;
constexpr double kFrame = 1.0 / 30;
constexpr size_t kFrameSamples = kRate / 30;
// Seconds of each scene's play that are recorded.
constexpr double kPlaySeconds = 40;

struct Recording {
    std::vector<float> stereo;                          // interleaved left, right
    std::vector<std::pair<double, std::string>> played;  // when each clip started
    double startOf(const std::string& clip) const {
        for (const auto& [at, name] : played)
            if (name == clip) return at;
        return -1;
    }
    size_t frames() const { return stereo.size() / 2; }
};

// The game in its window's own setup, heard through the loopback device.
class Listening {
public:
    explicit Listening(const fs::path& dir) {
        auto clock = std::make_unique<engine::ManualClock>();
        clock_ = clock.get();
        game_ = std::make_unique<app::WindowGame>(scenes::gameDefinition(), dir, "", std::move(clock));
        game_->engine().screen().setSize(1280, 720);
        auto mix = engine::OpenAlBackend::createOffline(kRate, 2);
        mix_ = mix.get();
        if (mix_) engine::AudioSystem::install(game_->engine(), std::move(mix));
    }
    ~Listening() {
        if (auto* a = engine::AudioSystem::find(); a && observer_) a->removePlayObserver(observer_);
    }
    bool ready() const { return mix_ != nullptr; }
    app::WindowGame& game() { return *game_; }
    engine::OpenAlBackend& mix() { return *mix_; }

    void load(int scene) {
        game_->engine().loadSceneNow(scene);
        if (!observer_)
            observer_ = engine::AudioSystem::find()->addPlayObserver([this](const engine::AudioSource& s) {
                if (s.clip()) out_.played.emplace_back(seconds(), s.clip()->name());
            });
    }
    // Plays and records for that long; `each` runs before every frame with the time so far.
    void run(double length, const std::function<void(double)>& each = {}) {
        const size_t frames = static_cast<size_t>(length / kFrame);
        for (size_t i = 0; i < frames; ++i) {
            if (each) each(seconds());
            clock_->advance(kFrame);
            game_->frame();
            const std::vector<float> out = mix_->render(static_cast<int>(kFrameSamples));
            out_.stereo.insert(out_.stereo.end(), out.begin(), out.end());
        }
    }
    double seconds() const { return double(out_.frames()) / kRate; }
    Recording take() { return std::exchange(out_, {}); }

private:
    engine::ManualClock* clock_ = nullptr;
    std::unique_ptr<app::WindowGame> game_;
    engine::OpenAlBackend* mix_ = nullptr;
    uint64_t observer_ = 0;
    Recording out_;
};

// With GRISK_SOUND_PROFILE set, the figures measured go to the output too.
bool profiling() { return std::getenv("GRISK_SOUND_PROFILE") != nullptr; }

fs::path tempDir(const std::string& name) {
    const fs::path d = fs::temp_directory_path() / ("grisk-sound-" + std::to_string(::getpid()) + "-" + name);
    fs::remove_all(d);
    fs::create_directories(d);
    return d;
}

// Each scene's first seconds of play with nobody at the controls, recorded
// once for all the tests that listen to it.
const Recording* played(int scene) {
    static std::map<int, Recording> takes;
    if (auto it = takes.find(scene); it != takes.end()) return &it->second;
    const fs::path dir = tempDir("play" + std::to_string(scene));
    Recording r;
    {
        Listening ears(dir);
        if (!ears.ready()) return nullptr;
        ears.load(scene);
        // The shooter's player pulls the trigger for a second once the game runs (an ad may hold it first).
        double fireFrom = -1;
        ears.run(kPlaySeconds, [&](double t) {
            if (scene != game::scenes::Shooter) return;
            if (fireFrom < 0 && t >= 3 && engine::Time::timeScale() > 0) fireFrom = t;
            ears.game().setPadFire(fireFrom >= 0 && t < fireFrom + 1);
        });
        r = ears.take();
    }
    fs::remove_all(dir);
    return &takes.emplace(scene, std::move(r)).first->second;
}

const std::pair<int, const char*> kScenes[] = {{game::scenes::MainMenu, "menu"},
                                               {game::scenes::Shop, "shop"},
                                               {game::scenes::Story, "story"},
                                               {game::scenes::Survival, "survival"},
                                               {game::scenes::Shooter, "shooter"}};

#define RECORDING_OF(var, scene)                                          \
    const Recording* var = played(scene);                                 \
    if (!var) GTEST_SKIP() << "this OpenAL cannot render off the device"; \
    (void)0

TEST(SceneSound, NoSecondOfAnyScenesPlayIsSilent) {
    for (const auto& [scene, name] : kScenes) {
        RECORDING_OF(r, scene);
        for (size_t second = 0; (second + 1) * kRate <= r->frames(); ++second) {
            const double level = loudness::rmsDb(r->stereo, second * kRate, (second + 1) * kRate);
            EXPECT_GT(level, -60) << name << " is silent in second " << second;
        }
    }
}

TEST(SceneSound, EverySceneIsAsLoudAsTheOthersWithinTheBroadcastWindow) {
    std::map<std::string, double> lufs;
    for (const auto& [scene, name] : kScenes) {
        RECORDING_OF(r, scene);
        lufs[name] = loudness::Meter(r->stereo, kRate).integrated();
        if (profiling()) {
            std::cout << name << ":";
            const auto st = loudness::Meter(r->stereo, kRate).shortTerm();
            for (size_t i = 0; i < st.size(); i += 20) std::cout << " " << int(st[i]);
            std::cout << "\n   ";
            for (const auto& [at, clip] : r->played) std::cout << " " << int(at) << ":" << clip;
            std::cout << "\n";
        }
        EXPECT_GE(lufs[name], -23) << name;
        EXPECT_LE(lufs[name], -16) << name;
    }
    const auto [lo, hi] = std::minmax_element(lufs.begin(), lufs.end(),
                                              [](const auto& a, const auto& b) { return a.second < b.second; });
    EXPECT_LE(hi->second - lo->second, 3) << lo->first << " " << lo->second << " LUFS, " << hi->first << " "
                                          << hi->second << " LUFS";
    if (profiling())
        for (const auto& [name, l] : lufs) std::cout << name << " " << l << " LUFS\n";
}

TEST(SceneSound, TheLampBreakIsTheStorysLoudestMoment) {
    RECORDING_OF(r, game::scenes::Story);
    const double lamp = r->startOf("lamp_break");
    ASSERT_GE(lamp, 0) << "the intro breaks the lamp";
    const auto st = loudness::Meter(r->stereo, kRate).shortTerm();
    const size_t loudest = static_cast<size_t>(std::max_element(st.begin(), st.end()) - st.begin());
    // The loudest 3 s window holds the lamp's moment.
    const double end = double(loudest + 30) / 10;
    EXPECT_GE(end, lamp) << "loudest window ends at " << end << " s, the lamp breaks at " << lamp << " s";
    EXPECT_LE(end - 3, lamp + 0.8);
}

TEST(SceneSound, TheGrisksAppearanceIsTheYardsLoudestMoment) {
    const fs::path dir = tempDir("appearance");
    Recording r;
    {
        Listening ears(dir);
        if (!ears.ready()) GTEST_SKIP() << "this OpenAL cannot render off the device";
        ears.load(game::scenes::Survival);
        // Shown after 8 s instead of minutes (the delay is divided by the items' multiplier, 1/8).
        auto* spawner = ears.game().engine().scene().findObjectOfType<game::SurvivalGriskSpawner>();
        ASSERT_NE(spawner, nullptr);
        spawner->minGriskSpawnDelay = spawner->maxGriskSpawnDelay = 1;
        ears.run(20);
        r = ears.take();
    }
    fs::remove_all(dir);
    // It may come more than once; placed at the player's feet it kills at
    // once, and then its lunge at the camera screams instead.
    std::vector<double> shown;
    for (const auto& [at, clip] : r.played)
        if (clip == "grisk_scream") shown.push_back(at);
    ASSERT_FALSE(shown.empty()) << "the Grisk appeared";
    const auto st = loudness::Meter(r.stereo, kRate).shortTerm();
    const size_t loudest = static_cast<size_t>(std::max_element(st.begin(), st.end()) - st.begin());
    // The loudest 3 s hold one of its appearances (or the lunge).
    const double end = double(loudest + 30) / 10;
    EXPECT_TRUE(std::any_of(shown.begin(), shown.end(), [&](double at) { return end >= at && end - 3 <= at + 1.5; }))
        << "loudest window ends at " << end << " s, the Grisk first appears at " << shown[0] << " s";
    if (profiling()) {
        std::cout << "appearance: " << st[loudest] << " LUFS short-term at " << end << " s;";
        for (const auto& [at, clip] : r.played) std::cout << " " << at << ":" << clip;
        std::cout << "\n";
        for (size_t i = 0; i < st.size(); i += 5) std::cout << " " << int(st[i]);
        std::cout << "\n";
    }
}

TEST(SceneSound, TheStorysMusicIsHeardAsLoudAsTheMenus) {
    RECORDING_OF(story, game::scenes::Story);
    RECORDING_OF(menu, game::scenes::MainMenu);
    const double music = story->startOf("music");
    ASSERT_GE(music, 0) << "the music starts after the intro";
    ASSERT_LT(music + 10, kPlaySeconds);
    // After the intro the house is quiet but for its room tone and the TV: the
    // music is most of what is heard, not 26 dB under the menu's.
    const double inStory = loudness::Meter(story->stereo, kRate).integrated(music + 3, kPlaySeconds);
    const double inMenu = loudness::Meter(menu->stereo, kRate).integrated(3, kPlaySeconds);
    EXPECT_GT(inStory, inMenu - 6) << inStory << " LUFS in the story, " << inMenu << " in the menu";
}

TEST(SceneSound, InTheForestItsWindIsHeardAsLoudAsTheMusicWas) {
    RECORDING_OF(story, game::scenes::Story);
    const fs::path dir = tempDir("forest");
    Recording r;
    double landed = -1;
    {
        Listening ears(dir);
        ears.load(game::scenes::Story);
        ears.run(12);  // through the intro
        // The safe screamer's end, as its animation calls it: the screen goes
        // black and 3 s later the player stands in the forest.
        engine::GameObject* screamer = ears.game().engine().scene().find("SafeScreamer", true);
        ASSERT_NE(screamer, nullptr);
        screamer->setActive(true);
        ears.run(0.5);
        screamer->getComponent<game::SafeScreamer>()->startDeath();
        ears.run(28, [&](double t) {
            if (landed < 0 && ears.game().engine().scene().find("SafeScreamer") == nullptr) landed = t;
        });
        r = ears.take();
    }
    fs::remove_all(dir);
    ASSERT_GE(landed, 0) << "the player came to the forest";
    ASSERT_GE(r.startOf("forest"), 0);
    // The bed under the other world's flashes of hiss and screams: each of
    // those (a burst of at most 2.5 s) is silenced here, and the gate leaves it out.
    std::vector<float> bed = r.stereo;
    for (const auto& [at, clip] : r.played)
        if (clip == "hiss" || clip == "grisk_scream")
            std::fill(bed.begin() + long(2 * size_t(at * kRate)),
                      bed.begin() + long(std::min(bed.size(), 2 * size_t((at + 2.5) * kRate))), 0.0f);
    // Two passes of its 8 s of gusts and more.
    const double forest = loudness::Meter(bed, kRate).integrated(landed + 2, landed + 22);
    ASSERT_GT(forest, -70) << "some of the forest was heard between the flashes";
    const double music = loudness::Meter(story->stereo, kRate).integrated(story->startOf("music") + 3, kPlaySeconds);
    EXPECT_NEAR(forest, music, 4) << forest << " LUFS in the forest, the house's music " << music;
    if (profiling()) std::cout << "forest " << forest << " LUFS, music " << music << " LUFS\n";
}

TEST(SceneSound, TheMenusMusicAndTheShopsDroneCarryThroughAPhonesSpeaker) {
    for (int scene : {game::scenes::MainMenu, game::scenes::Shop}) {
        RECORDING_OF(r, scene);
        const size_t from = 3 * kRate;  // past the fade-in
        const auto phone = loudness::filtered(r->stereo, loudness::highPass(kRate, 300));
        const double full = loudness::rmsDb(r->stereo, from, r->frames());
        const double small = loudness::rmsDb(phone, from, r->frames());
        EXPECT_GT(small, full - 10) << "scene " << scene << ": " << full << " dB, " << small << " dB through 300 Hz";
    }
}

TEST(SceneSound, TheMenusMusicHasNoClick) {
    RECORDING_OF(r, game::scenes::MainMenu);
    for (size_t ch = 0; ch < 2; ++ch) {
        const auto found = loudness::steps(loudness::channel(r->stereo, ch), kRate);
        EXPECT_TRUE(found.empty()) << "a step at " << (found.empty() ? 0 : double(found[0]) / kRate) << " s";
    }
}

TEST(SceneSound, ThePlayersGunIsHeardInTheMiddle) {
    RECORDING_OF(r, game::scenes::Shooter);
    const double shot = r->startOf("shot");
    ASSERT_GE(shot, 3) << "holding the trigger fires";
    const size_t from = static_cast<size_t>(shot * kRate), to = from + kRate;
    const auto left = loudness::channel(r->stereo, 0), right = loudness::channel(r->stereo, 1);
    std::vector<float> l(left.begin() + long(from), left.begin() + long(to)),
        rr(right.begin() + long(from), right.begin() + long(to));
    double sl = 0, sr = 0;
    for (size_t i = 0; i < l.size(); ++i) sl += double(l[i]) * l[i], sr += double(rr[i]) * rr[i];
    EXPECT_NEAR(10 * std::log10(sl / sr), 0, 1.0) << "dB left over right";
    if (profiling()) std::cout << "gun: " << 10 * std::log10(sl / sr) << " dB left over right\n";
}

// The decay of one shot where the listener stands in the scene, everything
// else in it silenced: the shot alone, and its room's tail.
double shotDecay(int scene, double after) {
    const fs::path dir = tempDir("echo" + std::to_string(scene));
    double decay = -1;
    {
        Listening ears(dir);
        if (!ears.ready()) return -1;
        if (!ears.mix().hasReverb()) return -2;
        ears.load(scene);
        ears.run(after);
        engine::Scene& s = ears.game().engine().scene();
        for (engine::AudioSource* a : s.findObjectsOfType<engine::AudioSource>()) a->setEnabled(false);
        const engine::Camera* cam = engine::Camera::main();
        if (!cam) return -1;
        const engine::Transform& eye = cam->gameObject().transform();
        engine::GameObject& gun = s.createObject("TestShot");
        gun.transform().setPosition(eye.position() + eye.forward() * 2.0f);
        auto& shot = gun.addComponent<engine::AudioSource>();
        shot.playWhenEnabled = false;
        shot.setClip(engine::SoundSynth::byName("shot"));
        ears.run(1.5);  // the echo glides in and what was playing dies away
        (void)ears.take();
        shot.play();
        ears.run(2.5);
        decay = loudness::decaySeconds(loudness::channel(ears.take().stereo, 0), kRate);
    }
    fs::remove_all(dir);
    return decay;
}

TEST(SceneSound, AShotRingsLongerInTheHouseThanInTheOpenYard) {
    const double house = shotDecay(game::scenes::Story, 1);
    if (house == -1) GTEST_SKIP() << "this OpenAL cannot render off the device";
    if (house == -2) GTEST_SKIP() << "this OpenAL has no effects";
    const double yard = shotDecay(game::scenes::Survival, 1);
    EXPECT_GT(house, yard + 0.1) << house << " s in the house, " << yard << " s in the yard";
    EXPECT_GT(yard, 0.3) << "the open still answers, faintly: a dry shot is over in 0.3 s";
    if (profiling()) std::cout << "shot decay: house " << house << " s, yard " << yard << " s\n";
}

TEST(SceneSound, ACrowdedWaveHardlyTouchesTheLimiter) {
    const fs::path dir = tempDir("crowd");
    Recording r;
    {
        Listening ears(dir);
        if (!ears.ready()) GTEST_SKIP() << "this OpenAL cannot render off the device";
        ears.load(game::scenes::Shooter);
        // Wave 20: forty-eight Grisks at once, walking in on a player who stands and takes it.
        auto* spawner = ears.game().engine().scene().findObjectOfType<game::GriskSpawner>();
        ASSERT_NE(spawner, nullptr);
        spawner->currentWave = 20;
        ears.run(25);
        r = ears.take();
    }
    fs::remove_all(dir);
    ASSERT_GE(r.startOf("grisk_scream"), 0) << "the wave came";
    size_t held = 0;
    for (float v : r.stereo) held += std::abs(v) > 0.95f;
    EXPECT_LE(double(held) / double(r.stereo.size()), 0.001) << held << " samples near full scale";
    if (profiling())
        std::cout << "crowd: " << held << " of " << r.stereo.size() << " samples near full scale, "
                  << loudness::Meter(r.stereo, kRate).integrated() << " LUFS\n";
}

}  // namespace
