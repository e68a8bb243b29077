// The settings as a player meets them through the driver: the screen opened
// from the menu and the pause panel, each setting's effect read back from the
// game, bad values refused, and everything kept across a restart.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/audio/audio_system.hpp"
#include "engine/ui/event_system.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/ui_draw_list_builder.hpp"
#include "game/fpkit/player_cam_controller.hpp"
#include "game/shell/settings_prefs.hpp"
#include "engine/render/render_registry.hpp"
#include "tests/support/log_capture.hpp"
#include "tests/support/sim_run.hpp"

namespace {

using game::SettingsPrefs;
using testing_support::SimRun;
using testing_support::TempDir;

// Each test owns a fresh directory and one driver started on it. Members are destroyed in reverse
// order, so the driver goes before the directory its data lives in; keep `data` declared first. A
// test that wants a restart drops `sim` and makes another on the same `data.path`, which carries
// the stored settings over.
struct Settings : ::testing::Test {
    TempDir data;
    std::unique_ptr<SimRun> sim = std::make_unique<SimRun>(data.path);

    // A failed script records a fatal failure with the driver's error text, but the ASSERT returns
    // from this helper alone: the test goes on with its next line.
    void run(const std::string& s) { ASSERT_EQ(sim->run(s), 0) << sim->err.str(); }
    engine::Scene& scene() { return sim->driver->engine().scene(); }
    engine::Vec2 centre(const std::string& name) {
        // A missing object fails the test by name and gives a zero point, so the caller carries on
        // instead of following a null pointer.
        auto* o = scene().find(name);
        EXPECT_NE(o, nullptr) << name;
        return o ? o->getComponent<engine::RectTransform>()->screenRect().center() : engine::Vec2{};
    }
    // The pixel size a label is drawn at this frame; 0 when it is not drawn.
    float drawnSize(const std::string& text) {
        // Builds the draw list from the event system as it stands now and takes the first text run
        // that matches exactly. Two labels with the same words could not be told apart, and 0
        // means not drawn, so callers check a first reading against 0 before scaling it.
        auto* events = sim->driver->engine().findSystem<engine::EventSystem>();
        if (!events) return 0;
        for (const auto& item : engine::buildUiDrawList(*events).items)
            if (auto* run = std::get_if<engine::UiDrawList::TextRun>(&item); run && run->text == text) return run->pixelSize;
        return 0;
    }
    // Counts the requests since the driver started, not since the last script: facts pile up from
    // one run to the next, so tests compare running totals.
    size_t vibrations() const { return sim->factsStartingWith("vibrate").size(); }
};

TEST_F(Settings, TheScreenOpensFromTheMenuAndStepsAValue) {
    run("tap SettingsButton\nprint active SettingsPanel\n");
    // One step down each: music goes from its default 100% to 90%, and vibration from on to off.
    run("tap SettingsPanel/music_volume/Less\ntap SettingsPanel/vibration/Less\n");
    run("print text SettingsPanel/music_volume/Value\nprint text SettingsPanel/vibration/Value\n");
    run("tap SettingsBackButton\nprint active SettingsPanel\nprint active StoryButton\n");
    // Taken after the last script, so it holds the facts of all four. The look-up ignores order,
    // which is why the panel's true and false can both be asked of one list.
    const auto facts = sim->facts();
    auto has = [&](const std::string& f) { return std::find(facts.begin(), facts.end(), f) != facts.end(); };
    EXPECT_TRUE(has("active SettingsPanel true"));
    EXPECT_TRUE(has("text SettingsPanel/music_volume/Value \"90%\""));
    EXPECT_TRUE(has("text SettingsPanel/vibration/Value \"OFF\""));
    EXPECT_TRUE(has("active SettingsPanel false"));
    EXPECT_TRUE(has("active StoryButton true"));
    // Read through the preferences as well, since a label alone could change without anything
    // being stored.
    EXPECT_FLOAT_EQ(SettingsPrefs::MusicVolume(), 0.9f);
    EXPECT_FALSE(SettingsPrefs::Vibration());
}

TEST_F(Settings, FromThePausePanelTheGameStaysPausedAndBackReturnsToThePanel) {
    // The 30 frames run with the settings open over the pause panel; the time scale printed after
    // them shows that opening the screen did not start the game again.
    run("load 3\ntap PauseButton\ntap SettingsButton\nframes 30\nprint timescale\n");
    run("key escape\nframes 2\nprint active SettingsPanel\nprint active PausePanel\nprint timescale\n");
    run("tap SettingsButton\ntap SettingsBackButton\nprint active PausePanel\nprint timescale\n");
    // One print from each script: with the settings open, after Escape, and after the back button.
    // Both ways out must leave the time scale at 0.
    EXPECT_EQ(sim->factsStartingWith("timescale"), (std::vector<std::string>{"timescale 0", "timescale 0", "timescale 0"}));
    EXPECT_EQ(sim->factsStartingWith("active PausePanel"),
              (std::vector<std::string>{"active PausePanel true", "active PausePanel true"}));
    EXPECT_EQ(sim->factsStartingWith("active SettingsPanel"), std::vector<std::string>{"active SettingsPanel false"});
}

TEST_F(Settings, TheArrowKeysWalkTheRowsAndStepTheValue) {
    // Two steps left take the default 100% through 90% to 80%; the step right below brings back
    // 90%, so both directions use the same step.
    run("open settings\nkey down\nkey down\nkey left\nkey left\n");  // the third row: music volume
    EXPECT_FLOAT_EQ(SettingsPrefs::MusicVolume(), 0.8f);
    run("key right\n");
    EXPECT_FLOAT_EQ(SettingsPrefs::MusicVolume(), 0.9f);
}

TEST_F(Settings, LookSensitivityScalesTheTurnAndInvertFlipsTheTilt) {
    run("load 90\n");
    auto* cam = game::PlayerCamController::get();
    ASSERT_NE(cam, nullptr);
    // The camera's angles add up from drag to drag, so each drag is measured as the difference
    // between before and after, as a pair of yaw and pitch.
    auto turnFor = [&](const char* dx, const char* dy) {
        const float yaw = cam->lookYaw(), pitch = cam->lookPitch();
        run(std::string("drag LookArea ") + dx + " " + dy + "\n");
        return std::pair{cam->lookYaw() - yaw, cam->lookPitch() - pitch};
    };
    const auto [yaw1, none] = turnFor("50", "0");
    // Needed before the comparisons: if the drag turned nothing, twice zero and a quarter of zero
    // would match as well.
    ASSERT_GT(yaw1, 0);
    run("set look_sensitivity 2\n");
    EXPECT_NEAR(turnFor("50", "0").first, 2 * yaw1, 1e-3);
    run("set look_sensitivity 0.25\n");
    EXPECT_NEAR(turnFor("50", "0").first, 0.25f * yaw1, 1e-3);

    // Back to 1, so that the plain and the inverted tilt are measured at the same sensitivity and
    // differ in sign alone.
    run("set look_sensitivity 1\n");
    const float up = turnFor("0", "-20").second;  // an upward drag
    ASSERT_NE(up, 0);
    run("set invert_look on\n");
    // If the first drag tilted by 5, the same drag must now tilt by -5, which also brings the
    // pitch back to where it began.
    EXPECT_NEAR(turnFor("0", "-20").second, -up, 1e-3);
}

TEST_F(Settings, VolumesAreTheMixersGroupGains) {
    // The script takes percent and the mixer takes a fraction: 50 becomes 0.5. Two different
    // values show that each setting reaches its own group, and the printed gains are checked
    // against the audio backend's own.
    run("set music_volume 50\nset effects_volume 0\nprint gains\n");
    EXPECT_EQ(sim->factsStartingWith("gains"), std::vector<std::string>{"gains music 0.50 effects 0.00"});
    auto& audio = *engine::AudioSystem::find();
    EXPECT_FLOAT_EQ(audio.backend().groupGain(engine::AudioGroup::Music), 0.5f);
    EXPECT_FLOAT_EQ(audio.backend().groupGain(engine::AudioGroup::Effects), 0.0f);
}

TEST_F(Settings, WithVibrationOffNoRequestReachesThePhone) {
    run("load 3\ntap FireButton\nwait 1\n");
    // The shot has to be seen to vibrate once first; otherwise a count that stands still below
    // would prove nothing about the setting.
    ASSERT_EQ(vibrations(), 1u);
    run("set vibration off\ntap FireButton\nwait 1\ntap FireButton\nwait 1\n");
    EXPECT_EQ(vibrations(), 1u);
    // The next shot counts again, so the silence before it came from the setting and not from a
    // gun that had stopped firing.
    run("set vibration on\ntap FireButton\n");
    EXPECT_EQ(vibrations(), 2u);
}

TEST_F(Settings, LeftHandedMirrorsTheControlsAboutTheCentreLine) {
    run("load 3\nframes 1\n");
    const std::vector<std::string> controls = {"MoveArea", "MoveArea/Ring", "LookArea", "FireButton", "ReloadButton"};
    std::vector<engine::Vec2> right;
    // The right-handed centres, taken before the switch, are the reference for both the mirrored
    // positions and the return at the end.
    for (const auto& c : controls) right.push_back(centre(c));
    const float width = static_cast<float>(sim->driver->engine().screen().width());
    run("set left_handed on\nframes 1\n");
    for (size_t i = 0; i < controls.size(); ++i) {
        const engine::Vec2 left = centre(controls[i]);
        // A control centred at x = 1100 on a screen 1280 wide must move to 180, with its height
        // unchanged. Half a pixel is allowed for rounding.
        EXPECT_NEAR(left.x, width - right[i].x, 0.5f) << controls[i];
        EXPECT_NEAR(left.y, right[i].y, 0.5f) << controls[i];
    }
    // The fire button still fires where it now is.
    run("tap FireButton\n");
    // The request made by the shot stands for the shot itself: the tap looks the button up by name
    // and must land on it at its new place.
    EXPECT_EQ(vibrations(), 1u);
    // Switching back must restore the first positions; mirroring done on top of an earlier
    // mirroring would show here.
    run("set left_handed off\nframes 1\n");
    for (size_t i = 0; i < controls.size(); ++i) EXPECT_NEAR(centre(controls[i]).x, right[i].x, 0.5f) << controls[i];
}

TEST_F(Settings, TextSizeScalesEveryLabelAtOnceWithoutMovingTheLayout) {
    // The menu label is measured at 100% before the settings cover it, and its button's centre
    // with it; both are compared again at the very end.
    const float story = drawnSize("STORY");
    ASSERT_GT(story, 0);
    const engine::Vec2 storyAt = centre("StoryButton");
    run("open settings\n");
    const float title = drawnSize("SETTINGS");
    ASSERT_GT(title, 0);
    // Each size is held against the title as drawn at 100%, not against the previous size, so
    // scales that multiplied up would fail: 125 after 150 must give 1.25 times the title. The list
    // ends at 100, which is where the steps on the screen start.
    for (const auto& [value, scale] : std::vector<std::pair<std::string, float>>{{"150", 1.5f}, {"125", 1.25f}, {"100", 1.0f}}) {
        run("set text_size " + value + "\nframes 1\n");
        EXPECT_FLOAT_EQ(drawnSize("SETTINGS"), title * scale) << value;
    }
    // Stepped on the screen as a player does, then seen on the menu behind it.
    run("tap SettingsPanel/text_size/More\ntap SettingsPanel/text_size/More\nprint text SettingsPanel/text_size/Value\n");
    // Two steps up from 100 pass 125 and end at 150.
    EXPECT_EQ(sim->factsStartingWith("text SettingsPanel/text_size/Value").back(),
              "text SettingsPanel/text_size/Value \"150%\"");
    run("tap SettingsBackButton\nframes 1\n");
    EXPECT_FLOAT_EQ(drawnSize("STORY"), story * 1.5f);
    // Compared exactly, without a tolerance: the text grew by half, yet the button's rectangle
    // must not have moved at all.
    EXPECT_EQ(centre("StoryButton"), storyAt);
}

TEST_F(Settings, TheGraphicsSettingsAndTheFrameCapReachWhatTheWindowDrawsWith) {
    // Looks the engine up through `sim` on every call, so the same lambda reads the new engine
    // after the restart below. A stored reference would point into the driver that was destroyed.
    const auto display = [&] { return engine::RenderRegistry::install(sim->driver->engine()).display(); };
    // The defaults come first: each value set below differs from its default, so a setting that
    // never arrived cannot pass.
    EXPECT_FLOAT_EQ(display().resolutionScale, 1.0f);
    EXPECT_TRUE(display().postEffects);
    EXPECT_EQ(display().frameCap, 60);
    EXPECT_FALSE(display().safeFlashes);
    run("set resolution_scale 50\nset post_effects off\nset frame_cap 30\nset safe_flashes on\n");
    EXPECT_FLOAT_EQ(display().resolutionScale, 0.5f);
    EXPECT_FALSE(display().postEffects);
    EXPECT_EQ(display().frameCap, 30);
    EXPECT_TRUE(display().safeFlashes);
    // A new run starts from what was stored.
    sim.reset();
    // The old driver is dropped beforehand because plain assignment would build the new one while
    // the old still ran on the same directory.
    sim = std::make_unique<SimRun>(data.path);
    EXPECT_FLOAT_EQ(display().resolutionScale, 0.5f);
    EXPECT_EQ(display().frameCap, 30);
    EXPECT_TRUE(display().safeFlashes);
}

TEST_F(Settings, SafeFlashesHasARowOfItsOwnAboveTheBackButton) {
    // The value is printed on both sides of the tap within one script, so the two facts come out
    // in order: OFF, then ON.
    run("open settings\nprint text SettingsPanel/safe_flashes/Value\ntap SettingsPanel/safe_flashes/More\n"
        "print text SettingsPanel/safe_flashes/Value\nprint pref pref_settings_safe_flashes\n");
    EXPECT_EQ(sim->factsStartingWith("text SettingsPanel/safe_flashes/Value"),
              (std::vector<std::string>{"text SettingsPanel/safe_flashes/Value \"OFF\"",
                                        "text SettingsPanel/safe_flashes/Value \"ON\""}));
    // The switch is stored as the whole number 1, under a key that carries the setting's name.
    EXPECT_EQ(sim->factsStartingWith("pref pref_settings_safe_flashes"),
              std::vector<std::string>{"pref pref_settings_safe_flashes 1"});
    EXPECT_TRUE(SettingsPrefs::SafeFlashes());
}

// The rows take one column where they fit and two where the screen is short;
// on every shape of screen nothing of one row overlaps another, the title or
// the back button, and nothing leaves the screen.
TEST_F(Settings, TheRowsClearEachOtherTheTitleAndTheBackButtonOnEveryScreen) {
    run("open settings\n");
    // A part that is missing fails by name and gives an empty rectangle, so one absent row does
    // not end the check of the others.
    const auto rect = [&](const std::string& name) {
        auto* o = scene().find(name);
        EXPECT_NE(o, nullptr) << name;
        return o ? o->getComponent<engine::RectTransform>()->screenRect() : engine::Rect{};
    };
    // The comparisons are strict, so rectangles that merely touch do not overlap: one from x = 0
    // with width 100 and another from x = 100 are clear of each other.
    const auto overlap = [](const engine::Rect& a, const engine::Rect& b) {
        return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
    };
    struct Screen {
        int width, height;
    };
    // From 4:3 through wide landscape to a tall portrait screen, so that short screens and narrow
    // ones are both tried.
    for (const Screen size : {Screen{800, 600}, Screen{1024, 768}, Screen{1280, 720}, Screen{1920, 1080},
                              Screen{2520, 1080}, Screen{1080, 2340}}) {
        SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height));
        // The screen is resized while the settings are open, so the open panel has to lay itself
        // out again; the frames that follow give it time before anything is measured.
        sim->driver->engine().screen().setSize(size.width, size.height);
        run("frames 2\n");
        const engine::Rect title = rect("SettingsPanel/Title"), back = rect("SettingsBackButton");
        std::vector<std::vector<engine::Rect>> rows;
        // The rows come from the settings' own list, so a setting added there is checked here
        // without a change, and fails until its four parts are on the panel.
        for (const auto& setting : SettingsPrefs::all()) {
            std::vector<engine::Rect> parts;
            for (const char* part : {"Name", "Less", "Value", "More"})
                parts.push_back(rect(std::string("SettingsPanel/") + setting.name + "/" + part));
            rows.push_back(parts);
        }
        for (size_t i = 0; i < rows.size(); ++i) {
            for (const engine::Rect& r : rows[i]) {
                EXPECT_GE(r.x, 0);
                EXPECT_LE(r.x + r.width, static_cast<float>(size.width));
                // Here y grows downwards: a row begins at or below the title's lower edge and ends
                // at or above the back button's upper edge.
                EXPECT_GE(r.y, title.y + title.height) << SettingsPrefs::all()[i].name;
                EXPECT_LE(r.y + r.height, back.y) << SettingsPrefs::all()[i].name;
                // Starting at i + 1 compares each pair of rows once and leaves out the parts of
                // one row against each other.
                for (size_t j = i + 1; j < rows.size(); ++j)
                    for (const engine::Rect& other : rows[j])
                        EXPECT_FALSE(overlap(r, other)) << SettingsPrefs::all()[i].name << " and " << SettingsPrefs::all()[j].name;
            }
        }
    }
}

TEST_F(Settings, TheGraphicsQualityIsAutoUntilChosenAndIsStoredAsItsLevel) {
    const auto display = [&] { return engine::RenderRegistry::install(sim->driver->engine()).display(); };
    EXPECT_FALSE(display().quality.has_value()) << "auto: the device chooses";
    struct Case {
        const char* word;
        int32_t stored;
        std::optional<engine::Quality> level;
    };
    // Each case differs from the one before it, so every command has to change something, and auto
    // comes last to show that a chosen level can be taken back.
    for (const Case& c : {Case{"low", 1, engine::Quality::Low}, Case{"high", 3, engine::Quality::High},
                          Case{"medium", 2, engine::Quality::Medium}, Case{"auto", 0, std::nullopt}}) {
        run(std::string("set graphics_quality ") + c.word + "\nprint pref pref_settings_quality\n");
        EXPECT_EQ(display().quality, c.level) << c.word;
        // The print runs once per case and the facts pile up, so the last one belongs to this
        // case.
        EXPECT_EQ(sim->factsStartingWith("pref pref_settings_quality").back(),
                  "pref pref_settings_quality " + std::to_string(c.stored))
            << c.word;
    }
    sim->err.str("");
    // An unknown word must make the script fail, not fall back to a level.
    EXPECT_NE(sim->run("set graphics_quality ultra\n"), 0);
    // The screen's row reads the level as a word.
    run("set graphics_quality medium\nopen settings\nprint text graphics_quality/Value\n");
    EXPECT_EQ(sim->factsStartingWith("text").back(), "text graphics_quality/Value \"MEDIUM\"");
    // A stored level that is none reads as auto.
    run("set-pref pref_settings_quality int 9\n");
    EXPECT_FALSE(SettingsPrefs::GraphicsQuality().has_value());
}

TEST_F(Settings, BadValuesAreRefusedAndChangeNothing) {
    // A value other than the default, so that a refused line which still changed the volume, or
    // reset it, shows at the end.
    run("set music_volume 40\n");
    // Numbers beyond the range, numbers between the allowed choices such as 45 and 110, something
    // that is no number, a word that is no switch, and a setting that does not exist.
    for (const char* line : {"set music_volume 150\n", "set music_volume -1\n", "set frame_cap 45\n",
                             "set look_sensitivity 5\n", "set look_sensitivity nan\n", "set vibration maybe\n",
                             "set loudness 3\n", "set text_size 110\n", "set text_size 200\n"}) {
        // The error text is emptied before each line so that the prefix is looked for in this
        // line's message. Searching backwards from position 0 can match at the very start and
        // nowhere else.
        sim->err.str("");
        EXPECT_NE(sim->run(line), 0) << line;
        EXPECT_EQ(sim->err.str().rfind("grisk-sim: line 1: set: ", 0), 0u) << line << sim->err.str();
    }
    EXPECT_FLOAT_EQ(SettingsPrefs::MusicVolume(), 0.4f);
}

TEST_F(Settings, AStoredValueOutOfRangeReadsAsTheDefault) {
    struct Case {
        const char* key;
        int32_t stored;
    };
    // Written raw with set-pref, since the set command would refuse them. The 7 is for a switch,
    // and 45 and 140 lie between allowed choices.
    for (const Case c : {Case{SettingsPrefs::PREF_LOOK_SENSITIVITY, 9000}, Case{SettingsPrefs::PREF_FRAME_CAP, 45},
                         Case{SettingsPrefs::PREF_MUSIC_VOLUME, -3}, Case{SettingsPrefs::PREF_VIBRATION, 7},
                         Case{SettingsPrefs::PREF_TEXT_SIZE, 140}}) {
        run(std::string("set-pref ") + c.key + " int " + std::to_string(c.stored) + "\n");
    }
    // A value stored with the wrong type is as unreadable as one out of range, and says so the same way.
    run(std::string("set-pref ") + SettingsPrefs::PREF_EFFECTS_VOLUME + " string loud\n");
    // Capturing starts after the bad values are written and before the getters run, so the
    // messages looked for below come from reading.
    testing_support::LogCapture log;
    EXPECT_FLOAT_EQ(SettingsPrefs::LookSensitivity(), 1.0f);
    EXPECT_EQ(SettingsPrefs::FrameCap(), 60);
    EXPECT_FLOAT_EQ(SettingsPrefs::MusicVolume(), 1.0f);
    EXPECT_TRUE(SettingsPrefs::Vibration());
    EXPECT_FLOAT_EQ(SettingsPrefs::TextScale(), 1.0f);
    EXPECT_FLOAT_EQ(SettingsPrefs::EffectsVolume(), 1.0f);
    // The message speaks in stored units, so the default is 100 here while the getter returns it
    // as 1.0.
    EXPECT_TRUE(log.contains("setting music_volume: stored value -3 is out of range, using 100")) << log.text();
    EXPECT_TRUE(log.contains("setting effects_volume: stored value is not a whole number, using 100")) << log.text();
    // Nothing stored is no fault: the default, without a line.
    EXPECT_EQ(SettingsPrefs::Captions(), SettingsPrefs::CaptionsMode::Auto);
    EXPECT_FALSE(log.contains("setting captions")) << log.text();
}

TEST_F(Settings, EverySettingSurvivesARestart) {
    // Every value differs from its default, so none can pass by having been lost and replaced.
    run("set look_sensitivity 3\nset invert_look on\nset music_volume 20\nset effects_volume 70\n"
        "set vibration off\nset resolution_scale 75\nset post_effects off\nset frame_cap 30\nset left_handed on\nset text_size 125\n");
    sim.reset();
    sim = std::make_unique<SimRun>(data.path);
    // The gains are printed before any scene is loaded: the stored volumes must be in force from
    // the start, without a visit to the settings.
    run("print gains\nload 3\nframes 1\n");
    EXPECT_FLOAT_EQ(SettingsPrefs::LookSensitivity(), 3.0f);
    EXPECT_TRUE(SettingsPrefs::InvertLook());
    EXPECT_EQ(sim->factsStartingWith("gains"), std::vector<std::string>{"gains music 0.20 effects 0.70"});
    EXPECT_FALSE(SettingsPrefs::Vibration());
    EXPECT_FLOAT_EQ(SettingsPrefs::ResolutionScale(), 0.75f);
    EXPECT_FALSE(SettingsPrefs::PostEffects());
    EXPECT_EQ(SettingsPrefs::FrameCap(), 30);
    EXPECT_FLOAT_EQ(SettingsPrefs::TextScale(), 1.25f);
    const float width = static_cast<float>(sim->driver->engine().screen().width());
    EXPECT_LT(centre("FireButton").x, width / 2);  // left-handed from the first frame
}

}  // namespace

namespace {

// The brightness calibration over the settings screen: it takes the screen's
// place and its keys, steps the stored brightness, and DONE (Return) brings
// the settings back with the new value on its row.
TEST_F(Settings, TheCalibrationStepsTheBrightnessByKeysAndReturnsToTheSettings) {
    // Three steps up and one down leave two steps up. The label must then read 60%, which is 0.2
    // in the stored brightness: the two use different scales.
    run("tap SettingsButton\ntap SettingsPanel/CalibrateButton\nprint active CalibrationPanel\n"
        "print active SettingsPanel\nkey right\nkey right\nkey left\nkey right\nprint text CalibrationPanel/Value\n"
        "key return\nprint active CalibrationPanel\nprint active SettingsPanel\n"
        "print text SettingsPanel/brightness/Value\n");
    const auto facts = sim->facts();
    auto has = [&](const std::string& f) { return std::find(facts.begin(), facts.end(), f) != facts.end(); };
    EXPECT_TRUE(has("active CalibrationPanel true"));
    EXPECT_TRUE(has("text CalibrationPanel/Value \"60%\""));
    EXPECT_TRUE(has("active CalibrationPanel false"));
    EXPECT_TRUE(has("text SettingsPanel/brightness/Value \"60%\""));
    // The settings panel is printed twice: hidden while the calibration stands in its place, then
    // shown again after Return. The order matters here, so the whole list is compared.
    EXPECT_EQ(sim->factsStartingWith("active SettingsPanel"),
              (std::vector<std::string>{"active SettingsPanel false", "active SettingsPanel true"}));
    EXPECT_FLOAT_EQ(SettingsPrefs::Brightness(), 0.2f);
    // Checked apart from the stored value, because a brightness could be kept and shown on its row
    // without ever reaching the picture.
    EXPECT_FLOAT_EQ(engine::RenderRegistry::install(sim->driver->engine()).display().brightness, 0.2f)
        << "the picture's brightness is not handed to the renderer";
}

}  // namespace
