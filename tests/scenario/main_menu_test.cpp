/*
 * Plays short scripts through the simulated driver and compares the facts it records with expected
 * ones, covering the main menu, pausing, two ad networks and the script runner itself. A SimRun
 * works on a TempDir that starts empty; run() returns 0, or 1 on a bad line with the message in
 * err. Facts pile up over successive run() calls on one SimRun, beginning with the "scene 0" of
 * the launch, so tests compare the whole list, its tail or a part picked by prefix. Where a script
 * is too coarse, tests reach into the engine and step frames by hand.
 */
#include <gtest/gtest.h>

#include "game/shell/ads_manager.hpp"
#include "engine/ui/event_system.hpp"
#include "engine/ui/rect_transform.hpp"
#include "game/shell/menu.hpp"
#include "platform/house_ad_network.hpp"
#include "platform/scripted_ad_network.hpp"
#include "tests/support/sim_run.hpp"

namespace {

using testing_support::SimRun;
using testing_support::TempDir;
using Facts = std::vector<std::string>;

TEST(MainMenu, FreshInstallShowsZeroCoinsAndZeroKills) {
    TempDir data;
    SimRun sim(data.path);
    // Loading exists but is inactive, so printing it gives false; an object that is not there at
    // all would give an error fact instead.
    ASSERT_EQ(sim.run("frames 1\nprint text CoinsCount\nprint text KillsCount\nprint active Loading\n"), 0);
    EXPECT_EQ(sim.facts(), (Facts{"scene 0", "text CoinsCount \"0\"", "text KillsCount \"0\"", "active Loading false"}));
}

TEST(MainMenu, CountersShowTheStoredValues) {
    TempDir data;
    SimRun sim(data.path);
    // The menu is loaded again after the values are set, so the test does not depend on the
    // counters following a change while the menu is open.
    ASSERT_EQ(sim.run("set-pref pref_coins int 130\nset-pref pref_score int 7\nload 0\n"
                      "print text CoinsCount\nprint text KillsCount\n"),
              0);
    EXPECT_EQ(sim.factsStartingWith("text"), (Facts{"text CoinsCount \"130\"", "text KillsCount \"7\""}));
}

TEST(MainMenu, EachButtonLogsItsEventShowsLoadingAndLoadsItsScene) {
    struct Case {
        const char* button;
        const char* event;
        const char* scene;
    };
    const Case cases[] = {
        {"StoryButton", "event Main_menu_start_story", "scene 1"},
        {"SurvivalButton", "event Main_menu_start_survival", "scene 2"},
        {"ShooterButton", "event Main_menu_start_shooter", "scene 3"},
        {"ShopButton", "event Main_menu_go_to_shop", "scene 4"},
    };
    for (const Case& c : cases) {
        TempDir data;
        SimRun sim(data.path);
        // down, then the loading overlay is checked before the release loads the scene
        ASSERT_EQ(sim.run(std::string("frames 1\ntap ") + c.button + "\nprint scene\n"), 0);
        // The last two entries are equal on purpose: the first is recorded by the load itself, the
        // second by "print scene", which shows that the game stayed there.
        Facts expected{"scene 0", c.event, c.scene, c.scene};
        // The story logs its start on its first frame, which the load runs.
        if (std::string(c.button) == "StoryButton") expected.insert(expected.begin() + 3, "event Story_started");
        EXPECT_EQ(sim.facts(), expected) << c.button;
    }
}

TEST(MainMenu, LoadingOverlayIsShownInTheFrameTheLoadIsAskedFor) {
    TempDir data;
    SimRun sim(data.path);
    ASSERT_EQ(sim.run("frames 1\n"), 0);
    // The overlay shows at once; the scene changes at the end of the frame.
    auto& e = sim.driver->engine();
    // The overlay starts inactive, so the lookup needs the true argument to find it. The pointer
    // is used only before the next frame, which replaces the menu.
    engine::GameObject* loading = e.scene().find("Loading", true);
    ASSERT_NE(loading, nullptr);
    auto* menu = e.scene().findObjectOfType<game::Menu>();
    ASSERT_NE(menu, nullptr);
    menu->startShooter();
    EXPECT_TRUE(loading->activeSelf());
    EXPECT_EQ(e.scene().buildIndex(), 0);
    sim.driver->runFrames(1);
    EXPECT_EQ(e.scene().buildIndex(), 3);
}

// Works through real pointer input, frame by frame, where the test above calls the menu directly.
// That call, made between frames, has its new scene after one frame; here the scene is still 0
// after the release's frame and becomes 3 one frame later, which leaves a frame in which the
// overlay can be seen.
TEST(MainMenu, TheFrameOfTheClickIsDrawnWithTheOverlayAndTheNextIsTheNewScene) {
    TempDir data;
    SimRun sim(data.path);
    ASSERT_EQ(sim.run("frames 1\n"), 0);
    auto& e = sim.driver->engine();
    auto* events = e.findSystem<engine::EventSystem>();
    ASSERT_NE(events, nullptr);
    const engine::Vec2 at = e.scene().find("ShooterButton")->getComponent<engine::RectTransform>()->screenRect().center();
    // The press gets a frame of its own before the release, so the two reach the button as
    // separate steps of one click.
    events->pointerDown(0, at);
    sim.driver->runFrames(1);
    events->pointerUp(0, at);
    sim.driver->runFrames(1);
    // What the window draws after this frame: the menu under its loading overlay.
    EXPECT_EQ(e.scene().buildIndex(), 0);
    // Without the second argument the lookup finds active objects only, so a non-null result means
    // that the overlay is showing.
    engine::GameObject* loading = e.scene().find("Loading");
    ASSERT_NE(loading, nullptr) << "the overlay is not shown in the frame of the click";
    sim.driver->runFrames(1);
    EXPECT_EQ(e.scene().buildIndex(), 3);
    EXPECT_NE(e.scene().find("PauseButton"), nullptr);
}

TEST(Pause, PausingAndResumingInAModeLogsAndSetsTheTimeScale) {
    TempDir data;
    SimRun sim(data.path);
    // The panel is left by both of its ways out. Continue brings the time scale back to 1 in the
    // same scene; Menu is pressed while the scale is 0, and the last two prints check that the
    // menu is reached with the scale back at 1, so the pause does not follow the player there.
    ASSERT_EQ(sim.run("tap ShooterButton\n"
                      "print active PausePanel\n"
                      "tap PauseButton\nprint timescale\nprint active PausePanel\n"
                      "tap ContinueButton\nprint timescale\nprint active PausePanel\n"
                      "tap PauseButton\ntap MenuButton\nprint timescale\nprint scene\n"),
              0);
    const Facts expected{"scene 0",          "event Main_menu_start_shooter", "scene 3",
                         "active PausePanel false", "event Pause_showed",      "timescale 0",
                         "active PausePanel true",  "event Pause_continue",    "timescale 1",
                         "active PausePanel false", "event Pause_showed",      "event Pause_menu",
                         "scene 0",          "timescale 1",                   "scene 0"};
    EXPECT_EQ(sim.facts(), expected);
}

TEST(Pause, ThePauseButtonClosesThePanelItOpenedInEveryPlayingScene) {
    // Survival's controls, the pause button among them, come once its opening has played.
    const std::pair<const char*, const char*> scenes[] = {{"1", ""}, {"2", "wait 8\n"}, {"3", ""}, {"90", ""}};
    // The lead-in is script text put between the load and the first tap; an empty one taps
    // straight after the load.
    for (const auto& [scene, leadIn] : scenes) {
        TempDir data;
        SimRun sim(data.path);
        ASSERT_EQ(sim.run(std::string("load ") + scene + "\n" + leadIn +
                          "tap PauseButton\nprint timescale\ntap PauseButton\nprint timescale\nprint active PausePanel\n"),
                  0);
        const Facts all = sim.facts();
        // Scenes log different things as they load, so only the last five facts are compared. The
        // launch, the load and the three prints already give five, so the subtraction stays within
        // the list. The second tap logs Pause_continue, the same event as the panel's own button.
        const Facts tail(all.end() - 5, all.end());
        EXPECT_EQ(tail, (Facts{"event Pause_showed", "timescale 0", "event Pause_continue", "timescale 1",
                               "active PausePanel false"}))
            << "scene " << scene;
    }
}

TEST(Ads, ScriptedNetworkReportsOnlyWhatTheScriptSays) {
    TempDir data;
    SimRun sim(data.path);
    auto* ads = sim.driver->scriptedAds();
    ASSERT_EQ(sim.run("tap SurvivalButton\n"), 0);
    auto& e = sim.driver->engine();
    auto* manager = e.scene().findObjectOfType<game::AdsManager>();
    ASSERT_NE(manager, nullptr);
    manager->showAd();
    // The script plays the ad network's part: the game stands still after "ad started" and moves
    // again after the error. The rest of the "ad error" line, spaces and comma included, is the
    // message that ends up in the event name.
    ASSERT_EQ(sim.run("wait 2.1\nad started\nprint timescale\nad error No fill, sorry\nprint timescale\n"), 0);
    EXPECT_EQ(ads->requests.size(), 1u);
    const Facts all = sim.facts();
    const Facts tail(all.end() - 4, all.end());
    EXPECT_EQ(tail, (Facts{"ad show", "timescale 0", "event Zarvo_ad_error_No fill, sorry", "timescale 1"}));
}

TEST(Ads, HouseNetworkShowsAnInterstitialForAFewRealSeconds) {
    TempDir data;
    // The second argument selects the house network in place of the scripted one, so no "ad" lines
    // are needed: the ad starts and ends by itself.
    SimRun sim(data.path, true);
    ASSERT_EQ(sim.run("tap SurvivalButton\n"), 0);
    auto* manager = sim.driver->engine().scene().findObjectOfType<game::AdsManager>();
    ASSERT_NE(manager, nullptr);
    manager->showAd();
    ASSERT_EQ(sim.run("wait 2.1\nprint timescale\nprint text HouseAd/Cover/Title\ntap PauseButton\n"), 0);
    ASSERT_NE(sim.driver->houseAds()->current(), nullptr);
    // The interstitial covers the screen: the pause button under it takes no touch.
    EXPECT_TRUE(sim.factsStartingWith("event Pause").empty());
    EXPECT_EQ(sim.factsStartingWith("text HouseAd").size(), 1u);
    EXPECT_TRUE(manager->IsAdShowing());
    // The time scale is 0 while the ad is up, yet it ends within this wait, so its length cannot
    // be counted in scaled game time. Together the two waits cover 5.2 seconds.
    ASSERT_EQ(sim.run("wait 3.1\nprint timescale\nprint active HouseAd\n"), 0);
    EXPECT_EQ(sim.driver->houseAds()->current(), nullptr);
    // The overlay is gone once the ad has finished.
    EXPECT_EQ(sim.factsStartingWith("error"), (Facts{"error no object HouseAd"}));
    EXPECT_FALSE(manager->IsAdShowing());
    // One value comes from each run() above: 0 with the ad up, 1 after it closed.
    EXPECT_EQ(sim.factsStartingWith("timescale"), (Facts{"timescale 0", "timescale 1"}));
    EXPECT_EQ(sim.factsStartingWith("ad show"), (Facts{"ad show"}));
}

TEST(Driver, BadLinesStopTheRunWithTheirLineNumber) {
    struct Case {
        const char* script;
        const char* message;
    };
    const Case cases[] = {
        {"frames 1\n# comment\nfly away\n", "line 3: unknown command 'fly'"},
        {"wait soon\n", "line 1: wait: bad number of seconds 'soon'"},
        {"set-pref pref_coins int 12.5\n", "line 1: set-pref: '12.5' is not a whole number from -2147483648 to 2147483647"},
        {"load 9\n", "line 1: load: no scene with build index '9'"},
        {"print colour X\n", "line 1: print: unknown fact 'colour'"},
    };
    for (const Case& c : cases) {
        TempDir data;
        SimRun sim(data.path);
        EXPECT_EQ(sim.run(c.script), 1) << c.script;
        EXPECT_NE(sim.err.str().find(c.message), std::string::npos) << sim.err.str();
    }
}

TEST(Driver, AMissingNameIsReportedAndTheRunGoesOn) {
    TempDir data;
    SimRun sim(data.path);
    // These lines are well formed and fail only on what the game holds, so they leave facts behind
    // and run() still returns 0. The final "print scene" proves that the lines after them were
    // carried out.
    ASSERT_EQ(sim.run("tap NoSuchButton\nprint text NoSuchLabel\nprint pref pref_coins\nprint scene\n"), 0);
    EXPECT_EQ(sim.facts(), (Facts{"scene 0", "error no active object NoSuchButton", "error no active object NoSuchLabel",
                                  "pref pref_coins missing", "scene 0"}));
}

TEST(Driver, PrefsAreKeptInTheDataDirectoryAcrossRuns) {
    TempDir data;
    {
        // The inner scope ends the first run before the second opens the same folder, so the
        // values must come from disk and not from memory. The nickname has a space and the number
        // is negative to show that both survive the script and the store unchanged.
        SimRun sim(data.path);
        ASSERT_EQ(sim.run("set-pref pref_nickname string Night Owl\nset-pref pref_coins int -3\n"), 0);
    }
    SimRun again(data.path);
    ASSERT_EQ(again.run("print pref pref_nickname\nprint pref pref_coins\n"), 0);
    EXPECT_EQ(again.factsStartingWith("pref"), (Facts{"pref pref_nickname \"Night Owl\"", "pref pref_coins -3"}));
}

}  // namespace
