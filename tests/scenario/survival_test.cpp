// The survival scene as authored, played by its bot through the driver.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "game/stalker/grisk.hpp"
#include "game/survival/survival_grisk_spawner.hpp"
#include "game/survival/survival_player.hpp"
#include "tests/support/sim_run.hpp"

namespace {

using testing_support::SimRun;
using testing_support::TempDir;
using Facts = std::vector<std::string>;

// Matches whole lines exactly, so a count of 1 says both that the fact was printed and that it did
// not come twice, and a count of 0 that it is absent.
int count(const Facts& facts, const std::string& fact) {
    return static_cast<int>(std::count(facts.begin(), facts.end(), fact));
}

// The Grisk sooner than the game's first 80 s, so a run stays short: the
// scene's spawner, whose first pause is already drawn, hands over to one
// with shorter pauses.
void hurryTheGrisk(SimRun& sim, int minDelay, int maxDelay, float minRadius = 0) {
    engine::Scene& scene = sim.driver->engine().scene();
    auto* old = scene.findObjectOfType<game::SurvivalGriskSpawner>();
    ASSERT_NE(old, nullptr);
    // The new spawner takes the player and Grisk of the old one, so the scene's own objects stay
    // in play. No frame runs between adding the component and filling its fields: the caller's
    // next sim.run is what moves time on.
    auto& spawner = scene.createObject("QuickSpawner").addComponent<game::SurvivalGriskSpawner>();
    spawner.player = old->player;
    spawner.grisk = old->grisk;
    spawner.minGriskSpawnDelay = minDelay;
    spawner.maxGriskSpawnDelay = maxDelay;
    spawner.griskMinSpawnRadius = minRadius;
    old->gameObject().setActive(false);  // its cycle ends with it
}

TEST(SurvivalScenario, TheBotReadsTheReceiptCollectsAllEightItemsAndWinsOnce) {
    TempDir data;
    SimRun sim(data.path);
    // The first print comes straight after the load, before the bot has had any time, and the
    // WinScreen is asked about after 90 game seconds.
    ASSERT_EQ(sim.run("load 2\nprint active Player\nbot survival\nwait 90\nprint active WinScreen\n"
                      "print text ReceiptLine1\n"),
              0);
    const Facts facts = sim.facts();
    EXPECT_EQ(count(facts, "active Player false"), 1);  // held back by the opening
    EXPECT_EQ(count(facts, "event Survival_started"), 1);
    Facts collected = sim.factsStartingWith("event Survival_collected_items_");
    Facts expected;
    for (int i = 1; i <= 8; ++i) expected.push_back("event Survival_collected_items_" + std::to_string(i));
    // Comparing the whole lists pins the order and the number together: a skipped, repeated,
    // swapped or ninth pick-up makes them differ.
    EXPECT_EQ(collected, expected);
    EXPECT_EQ(count(facts, "event Survival_player_win"), 1);
    EXPECT_EQ(count(facts, "active WinScreen true"), 1);
    EXPECT_EQ(count(facts, "ad show"), 1);  // the second pick-up's
    EXPECT_EQ(count(facts, "bot opens the receipt"), 1);
    EXPECT_EQ(count(facts, "bot closes the receipt"), 1);
    EXPECT_EQ(count(facts, "bot collected every item and won"), 1);
    EXPECT_EQ(sim.factsStartingWith("bot picks up").size(), 8u);
    EXPECT_EQ(count(facts, "bot has 8 of 8 items"), 1);
}

TEST(SurvivalScenario, LookingAwaySendsTheGriskOff) {
    TempDir data;
    SimRun sim(data.path);
    ASSERT_EQ(sim.run("load 2\n"), 0);
    // Spots farther than 6 from the player only, so it is seen coming.
    hurryTheGrisk(sim, 1, 2, 6);
    ASSERT_EQ(sim.run("bot survival\nwait 60\n"), 0);
    const Facts seen = sim.factsStartingWith("bot sees the Grisk");
    ASSERT_FALSE(seen.empty());
    // The run may end with the Grisk still in sight, which leaves the last sighting without its
    // partner: 3 sightings need at least 2 losses. The check for an empty list comes first because
    // size() is unsigned, and 0 - 1 would wrap to a huge number.
    EXPECT_GE(sim.factsStartingWith("bot no longer sees the Grisk").size(), seen.size() - 1);
    EXPECT_EQ(count(sim.facts(), "event Survival_player_dead"), 0) << sim.out.str();
}

// Through the driver alone: the script brings each appearance forward, and
// the bot, with the Grisk in view, turns from it and walks off, and is never
// caught.
TEST(SurvivalScenario, TheBotSeesTheGriskTwiceOrMoreWalksAwayAndIsNeverCaught) {
    TempDir data;
    SimRun sim(data.path);
    ASSERT_EQ(sim.run("load 2\nbot survival\nwait 15\n"), 0) << sim.err.str();
    struct Meeting {
        bool seen = false;   // the Grisk in the camera's view
        float walked = 0;    // how far the player went while it was out
    };
    std::vector<Meeting> meetings;
    for (int round = 0; round < 3; ++round) {
        ASSERT_EQ(sim.run("grisk-in 1\n"), 0) << sim.err.str();
        bool out = false;
        engine::Vec3 last{};
        for (int frame = 0; frame < 15 * 60; ++frame) {
            sim.driver->runFrames(1);
            const auto* spawner = game::SurvivalGriskSpawner::get();
            const game::Grisk* g = spawner ? spawner->grisk.get() : nullptr;
            const auto* player = game::SurvivalPlayer::get();
            ASSERT_NE(player, nullptr);
            const bool shown = g && g->griskEnabled;
            if (shown && !out) meetings.emplace_back(), last = player->transform().position();
            out = shown;
            if (!shown) continue;
            meetings.back().seen = meetings.back().seen || g->userSeeGrisk;
            meetings.back().walked += glm::distance(player->transform().position(), last);
            last = player->transform().position();
        }
    }
    const Facts facts = sim.facts();
    EXPECT_EQ(count(facts, "grisk in 1 s"), 3);
    ASSERT_EQ(meetings.size(), 3u) << sim.out.str();
    // Where it comes is drawn: one may come up behind the bot, unseen.
    const auto escapes = std::count_if(meetings.begin(), meetings.end(),
                                       [](const Meeting& m) { return m.seen && m.walked > 1.0f; });
    EXPECT_GE(escapes, 2) << sim.out.str();
    EXPECT_EQ(sim.factsStartingWith("bot sees the Grisk and looks away").size(), 3u);
    EXPECT_EQ(count(facts, "bot no longer sees the Grisk"), 3);
    EXPECT_EQ(count(facts, "event Survival_player_dead"), 0) << sim.out.str();
    EXPECT_EQ(count(facts, "bot was caught"), 0);
}

TEST(SurvivalScenario, TheGriskCatchesABotThatStandsAndWatches) {
    TempDir data;
    SimRun sim(data.path);
    ASSERT_EQ(sim.run("load 2\n"), 0);
    hurryTheGrisk(sim, 1, 2);
    ASSERT_EQ(sim.run("bot survival-still\nwait 60\nprint active GameOverScreen\nprint active WinScreen\n"), 0);
    const Facts facts = sim.facts();
    EXPECT_EQ(count(facts, "event Survival_player_dead"), 1);
    EXPECT_EQ(count(facts, "bot was caught"), 1);
    EXPECT_EQ(count(facts, "active GameOverScreen true"), 1);  // shown at the end of the death animation
    EXPECT_EQ(count(facts, "active WinScreen false"), 1);
    // Not even the first item was taken, so the bot really stood still until it was caught.
    EXPECT_EQ(count(facts, "event Survival_collected_items_1"), 0);
}

TEST(SurvivalScenario, TheEndScreensRetryTheSameSceneOrGoToTheMenu) {
    TempDir data;
    SimRun sim(data.path);
    ASSERT_EQ(sim.run("load 2\n"), 0);
    hurryTheGrisk(sim, 1, 2);
    // The bot is switched off before the tap, so it plays no part in the new round. Right after a
    // load the player is still held back by the opening; the 8 seconds give it time to end before
    // the player is asked about.
    ASSERT_EQ(sim.run("bot survival-still\nwait 60\nbot off\ntap GameOverRetryButton\nprint scene\nwait 8\n"
                      "print active Player\n"),
              0);
    EXPECT_EQ(count(sim.facts(), "event Survival_retry_pressed"), 1);
    EXPECT_EQ(count(sim.facts(), "scene 2"), 3);  // loaded, reloaded, printed
    EXPECT_EQ(count(sim.facts(), "active Player true"), 1);
    // The retry loaded the scene afresh, without the QuickSpawner added to the previous one, so
    // the Grisk has to be hurried again.
    hurryTheGrisk(sim, 1, 2);
    ASSERT_EQ(sim.run("bot survival-still\nwait 60\nbot off\ntap GameOverMenuButton\nprint scene\n"), 0);
    EXPECT_EQ(count(sim.facts(), "event Survival_go_to_menu"), 1);
    EXPECT_EQ(sim.facts().back(), "scene 0");
}

}  // namespace
