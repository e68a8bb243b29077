/*
 * Checks how the ad manager and the pause control share the one global time scale, which both of
 * them stop and restart. The fixture loads a scene holding the two, then the tests press the pause
 * control and report the ad network's callbacks by hand. Requests and analytics events are read
 * back from recording services. Ad requests run on game time and belong to the scene, so stopping
 * time or leaving the scene decides whether they go out.
 */
#include <gtest/gtest.h>

#include "game/shell/ads_manager.hpp"
#include "game/shell/pause.hpp"
#include "tests/support/engine_fixture.hpp"
#include "tests/support/services_fixture.hpp"

namespace {

using game::AdsManager;
using game::Pause;
using Events = std::vector<std::string>;

// A playing scene (1) with a pause panel and an ad manager, and an empty menu (0).
struct AdsAndPause : ::testing::Test {
    testing_support::GameFixture f;
    // Both pointers refer to objects owned by scene 1 and are set while it is built. Once the menu
    // has been loaded they must not be used.
    Pause* pause = nullptr;
    engine::GameObject* panel = nullptr;

    // The panel is created before the pause object so that it can be handed over. The one frame at
    // the end lets the components start before a test begins.
    void SetUp() override {
        f.scene(0, [](engine::Scene& s) { s.createObject("menu"); }, false);
        f.scene(1, [&](engine::Scene& s) {
            s.createObject("Ads").addComponent<AdsManager>();
            panel = &s.createObject("PausePanel");
            pause = &s.createObject("Pause").addComponent<Pause>();
            pause->pausePanel = *panel;
        });
        f.frames(1);
    }
    double timeScale() { return engine::Time::timeScale(); }
};

TEST_F(AdsAndPause, ManagerRegistersWithTheNetworkInTestMode) {
    ASSERT_EQ(f.ads.initializations.size(), 1u);
    EXPECT_EQ(f.ads.initializations[0].gameId.size(), 7u);
    EXPECT_TRUE(f.ads.initializations[0].testMode);
    EXPECT_EQ(f.ads.listener(), AdsManager::get());
    // The panel was created active, so it was hidden during start-up.
    EXPECT_FALSE(panel->activeSelf());
}

// Each call keeps its own delay. With calls at 0 and 1 s, nothing has gone out at 1.9 s, the first
// request is there at 2.1 s, and the second at 3.1 s.
TEST_F(AdsAndPause, EachShowAdAsksTheNetworkTwoSecondsLater) {
    AdsManager::get()->showAd();
    f.seconds(1);
    AdsManager::get()->showAd();
    f.seconds(0.9);
    EXPECT_TRUE(f.ads.requests.empty());
    f.seconds(0.2);
    EXPECT_EQ(f.ads.requests.size(), 1u);
    f.seconds(1);
    EXPECT_EQ(f.ads.requests.size(), 2u);
}

TEST_F(AdsAndPause, ShowAdWaitsForRunningGameTime) {
    engine::Time::setTimeScale(0);
    AdsManager::get()->showAd();
    // Far longer than the two-second delay, but with the time scale at 0 none of it counts.
    f.seconds(5);
    EXPECT_TRUE(f.ads.requests.empty());
    engine::Time::setTimeScale(1);
    f.seconds(2.05);
    EXPECT_EQ(f.ads.requests.size(), 1u);
}

TEST_F(AdsAndPause, CallbacksFreezeAndResumeTime) {
    f.ads.reportStarted("video");
    EXPECT_EQ(timeScale(), 0);
    EXPECT_TRUE(AdsManager::get()->IsAdShowing());
    f.ads.reportFinished("video", platform::ShowResult::Skipped);
    EXPECT_EQ(timeScale(), 1);
    EXPECT_FALSE(AdsManager::get()->IsAdShowing());
    f.ads.reportStarted("video");
    f.ads.reportError("Ad failed: network, retry later!");
    EXPECT_EQ(timeScale(), 1);
    EXPECT_TRUE(AdsManager::get()->IsAdShowing());  // an error leaves the flag as it was
    // The message is appended as it came, with its spaces and punctuation kept.
    EXPECT_EQ(f.analytics.events, Events{"Zarvo_ad_error_Ad failed: network, retry later!"});
}

TEST_F(AdsAndPause, AnAdEndingBehindTheOpenPausePanelLeavesTheGamePaused) {
    pause->changePauseVisible();
    // One round for each way an ad can end, since both callbacks restart time when no panel is
    // open.
    for (int ending = 0; ending < 2; ++ending) {
        f.ads.reportStarted("video");
        if (ending == 0)
            f.ads.reportFinished("video", platform::ShowResult::Finished);
        else
            f.ads.reportError("no fill");
        EXPECT_EQ(timeScale(), 0);
        EXPECT_TRUE(panel->activeSelf());
    }
    pause->changePauseVisible();
    // Time restarts when the player closes the panel, so the ads have not upset the pause state.
    EXPECT_EQ(timeScale(), 1);
}

TEST_F(AdsAndPause, PauseTwiceLogsShowedThenContinue) {
    pause->changePauseVisible();
    EXPECT_EQ(timeScale(), 0);
    EXPECT_TRUE(panel->activeSelf());
    pause->changePauseVisible();
    EXPECT_EQ(timeScale(), 1);
    EXPECT_FALSE(panel->activeSelf());
    EXPECT_EQ(f.analytics.events, (Events{"Pause_showed", "Pause_continue"}));
}

TEST_F(AdsAndPause, MenuFromPauseRestoresTimeAndItsAdDiesWithTheScene) {
    pause->changePauseVisible();
    pause->onMenuClicked();
    EXPECT_EQ(timeScale(), 1);
    f.frames(1);
    EXPECT_EQ(f.current().buildIndex(), 0);
    EXPECT_EQ(f.analytics.events, (Events{"Pause_showed", "Pause_menu"}));
    EXPECT_EQ(f.ads.listener(), nullptr);
    f.ads.reportFinished("video", platform::ShowResult::Finished);  // nobody listens: no crash
    // Longer than the delay before a request, so one still pending from the old scene would have
    // gone out by now.
    f.seconds(3);
    EXPECT_TRUE(f.ads.requests.empty());
}

}  // namespace
