/*
 * Plays synthesised clips around a listener and checks the lines that `Captions` writes for them.
 * `play` starts a source and the tests read the label straight afterwards, so a caption has to
 * appear within that call, without a frame in between. The settings changed through `set` decide
 * whether anything shows, and time is then run forward to let captions lapse before the next case.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/audio/audio_system.hpp"
#include "engine/audio/sound_synth.hpp"
#include "engine/ui/text.hpp"
#include "game/fpkit/captions.hpp"
#include "game/shell/settings_prefs.hpp"
#include "tests/support/services_fixture.hpp"

namespace {

using engine::Vec3;
using game::SettingsPrefs;

// The ASSERTs leave this helper, not the test that called it, so after a bad name or value the
// test runs on with the old setting. They also need the return type to be void.
void set(const char* name, const std::string& value) {
    const auto* s = SettingsPrefs::find(name);
    ASSERT_NE(s, nullptr);
    const auto v = SettingsPrefs::parse(*s, value);
    ASSERT_TRUE(v) << name << " " << value;
    ASSERT_TRUE(SettingsPrefs::setValue(*s, *v));
}

// A player facing +Z (or turned), its caption label, and a source that can be
// put anywhere in the world or on the player's own body.
struct CaptionsTest : ::testing::Test {
    testing_support::GameFixture f;
    engine::GameObject* player = nullptr;
    engine::GameObject* ears = nullptr;
    engine::Text* label = nullptr;
    game::Captions* captions = nullptr;

    void SetUp() override {
        f.install<engine::AudioSystem>();
        f.scene(0, [&](engine::Scene& s) {
            player = &s.createObject("Player");
            // A child of the player, so turning the player turns the listener too.
            ears = &s.createObject("Camera", &player->transform());
            ears->transform().setLocalPosition({0, 0.7f, 0});
            auto& ui = s.createObject("Captions");
            label = &ui.addComponent<engine::Text>();
            captions = &ui.addComponent<game::Captions>();
            captions->label = *label;
            captions->listener = *ears;
        });
        f.frames(1);
    }

    // Plays `clip` from a new object at `at`, or on the player when at is null.
    void play(const std::string& clip, const Vec3* at) {
        auto& s = player->scene();
        auto& o = at ? s.createObject("Source") : s.createObject("Voice", &player->transform());
        if (at) o.transform().setPosition(*at);
        auto& source = o.addComponent<engine::AudioSource>();
        // The start is left to the explicit `play` below, after the clip is set.
        source.playWhenEnabled = false;
        source.setClip(engine::SoundSynth::byName(clip));
        source.play();
    }
};

TEST_F(CaptionsTest, AGriskBehindWithTheEffectsMutedIsCaptionedWithItsSide) {
    set("effects_volume", "0");  // captions are on "auto" by default
    const Vec3 behind{0.5f, 0, -6};
    play("grisk_scream", &behind);
    EXPECT_EQ(label->text, "[Grisk screams behind]");
    // The lifetime is pinned between two bounds: still there after 1 second, gone after 5.
    f.seconds(1);
    EXPECT_EQ(label->text, "[Grisk screams behind]");
    f.seconds(4);
    EXPECT_EQ(label->text, "") << "a caption stays a few seconds";
}

// Zero effects volume is what makes "auto" show captions; at 60 it hides them, while "on" shows
// them at 60 as well.
TEST_F(CaptionsTest, TheSettingDecidesWhetherAnythingShows) {
    struct Case {
        const char* captions;
        const char* effects;
        bool shown;
    } cases[] = {
        {"off", "0", false},
        {"auto", "0", true},
        {"auto", "60", false},
        {"on", "60", true},
    };
    const Vec3 behind{0, 0, -6};
    for (const Case& c : cases) {
        set("captions", c.captions);
        set("effects_volume", c.effects);
        play("grisk_scream", &behind);
        EXPECT_EQ(label->text, c.shown ? "[Grisk screams behind]" : "") << c.captions << " / effects " << c.effects;
        EXPECT_EQ(captions->lines().size(), c.shown ? 1u : 0u);
        // Outlasts the caption just shown, which would otherwise count towards the next case's
        // lines.
        f.seconds(5);
    }
}

TEST_F(CaptionsTest, TheSideIsTakenFromWhereTheListenerFaces) {
    set("captions", "on");
    // Yaw 0 faces +Z and yaw 90 faces +X. At yaw 0 the source at (4, 0, 1) lies about 76 degrees
    // to the right, and (1, 0, -5) about 169 degrees round, which counts as behind. Turning to yaw
    // 90 moves (0, 0, 5) from ahead to the left. The 3 units of height in the third case do not
    // change its side.
    struct Case {
        float yaw;
        Vec3 at;
        const char* expected;
    } cases[] = {
        {0, {0, 0, 5}, "[hiss ahead]"},
        {0, {4, 0, 1}, "[hiss on the right]"},
        {0, {-4, 3, 1}, "[hiss on the left]"},
        {0, {1, 0, -5}, "[hiss behind]"},
        {90, {5, 0, 0}, "[hiss ahead]"},
        {90, {0, 0, 5}, "[hiss on the left]"},
        {180, {0, 0, 5}, "[hiss behind]"},
    };
    for (const Case& c : cases) {
        player->transform().setEulerAngles({0, c.yaw, 0});
        play("hiss", &c.at);
        ASSERT_FALSE(captions->lines().empty());
        EXPECT_EQ(captions->lines().back(), c.expected) << "yaw " << c.yaw;
        f.seconds(5);
    }
}

TEST_F(CaptionsTest, OnlySoundsWithMeaningAreCaptionedAndThePlayersOwnHaveNoSide) {
    set("captions", "on");
    play("shot", nullptr);
    play("forest", nullptr);
    EXPECT_EQ(label->text, "") << "the player's own shots and ambience say nothing";
    play("grisk_scream", nullptr);
    const Vec3 left{-3, 0, 0};
    play("lamp_break", &left);
    // Captions still alive are joined by newlines, oldest first.
    EXPECT_EQ(label->text, "[Grisk screams]\n[lamp shatters on the left]");
}

TEST_F(CaptionsTest, TheMonsterAndTheHouseAreCaptionedWithTheirSide) {
    set("captions", "on");
    const Vec3 behind{0, 0, -8}, left{-5, 0, 1}, ahead{0, 1, 6};
    struct Case {
        const char* clip;
        const Vec3* at;
        const char* expected;
    } cases[] = {
        {"grisk_steps", &behind, "[footsteps behind]"},
        {"door_creak", &left, "[door creaks on the left]"},
        {"grisk_breath", &ahead, "[heavy breathing ahead]"},
        {"tv_glitch", &left, "[TV crackles on the left]"},
        {"grisk_scream", nullptr, "[Grisk screams]"},
        {"hiss", nullptr, "[hiss]"},
    };
    for (const Case& c : cases) {
        play(c.clip, c.at);
        ASSERT_FALSE(captions->lines().empty()) << c.clip;
        EXPECT_EQ(captions->lines().back(), c.expected);
        f.seconds(5);
    }
    // The player's own heart and the music say nothing.
    play("heartbeat", nullptr);
    play("music", nullptr);
    // The wait after the last case has let its caption lapse, so an empty list shows that neither
    // clip added a line.
    EXPECT_TRUE(captions->lines().empty());
}

TEST_F(CaptionsTest, TurningCaptionsOffClearsWhatIsShown) {
    set("captions", "on");
    const Vec3 ahead{0, 0, 3};
    play("bang", &ahead);
    EXPECT_EQ(label->text, "[bang ahead]");
    set("captions", "off");
    // One frame is enough; the shown line does not wait for its own time to run out.
    f.frames(1);
    EXPECT_EQ(label->text, "");
}

}  // namespace
