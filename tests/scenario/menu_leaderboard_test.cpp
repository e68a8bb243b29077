// The authored main menu's leaderboard view, driven as a player works it:
// the hint turns the camera to the rankings, a saved profile appears in them,
// and the back control returns.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/game_object.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/text.hpp"
#include "platform/sqlite_cloud_documents.hpp"
#include "tests/support/sim_run.hpp"

namespace {

using testing_support::SimRun;
using testing_support::TempDir;
using Facts = std::vector<std::string>;

// The nicknames the kills ranking shows, top first, skipping rows on their way out.
std::vector<std::string> killsNicknames(SimRun& sim) {
    std::vector<std::string> out;
    engine::GameObject* list = sim.driver->engine().scene().find("KillsTop");
    if (!list) return out;
    for (engine::Transform* row : list->transform().children())
        if (!row->gameObject().isDestroying())
            out.push_back(row->child(2).gameObject().getComponent<engine::Text>()->text);
    return out;
}

bool imageEnabled(SimRun& sim, const char* name) {
    engine::GameObject* o = sim.driver->engine().scene().find(name);
    return o && o->getComponent<engine::Image>()->enabled();
}

TEST(MenuLeaderboard, TheHintTurnsTheCameraToTheRankingsWhereASavedProfileShowsUp) {
    TempDir data;
    SimRun sim(data.path);
    ASSERT_EQ(sim.run("frames 1\nprint position MenuCamera\nprint position CameraHome\n"
                      "tap BackButton\n"  // hidden in the home view: nothing happens
                      "tap TouchImage\nwait 1.1\nprint position MenuCamera\nprint position CameraTop\n"),
              0)
        << sim.err.str();
    const Facts positions = sim.factsStartingWith("position");
    ASSERT_EQ(positions.size(), 4u);
    EXPECT_EQ(positions[0].substr(positions[0].find(' ', 9)), positions[1].substr(positions[1].find(' ', 9)));
    EXPECT_EQ(positions[2].substr(positions[2].find(' ', 9)), positions[3].substr(positions[3].find(' ', 9)));
    EXPECT_TRUE(imageEnabled(sim, "BackButton"));
    EXPECT_FALSE(imageEnabled(sim, "TouchImage"));

    // The profile form is in the leaderboard view now: taps reach it.
    ASSERT_EQ(sim.run("select CountryDropdown 80\ntype NicknameInput Night Owl\ntap SaveButton\n"
                      "print pref pref_nickname\n"),
              0);
    EXPECT_EQ(sim.factsStartingWith("pref"), (Facts{"pref pref_nickname \"Night Owl\""}));
    // The embedded store answers on its own thread, in real time: wait for it, a bounded while.
    for (int i = 0; i < 400 && killsNicknames(sim) != std::vector<std::string>{"Night Owl"}; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        sim.driver->runFrames(1);
    }
    EXPECT_EQ(killsNicknames(sim), std::vector<std::string>{"Night Owl"});

    ASSERT_EQ(sim.run("tap BackButton\nwait 1.1\nprint position MenuCamera\n"), 0);
    const Facts back = sim.factsStartingWith("position");
    EXPECT_EQ(back.back().substr(back.back().find(' ', 9)), positions[1].substr(positions[1].find(' ', 9)));
    EXPECT_TRUE(imageEnabled(sim, "TouchImage"));
    EXPECT_FALSE(imageEnabled(sim, "BackButton"));
}

TEST(MenuLeaderboard, ARefusedNicknameTurnsTheFieldRedAndIsNotStored) {
    struct Case {
        const char* typed;
        const char* stored;
    };
    const Case cases[] = {{"abc", "pref pref_nickname missing"}, {"ab\xf0\x9f\x98\x80", "pref pref_nickname missing"},
                          {"abcd", "pref pref_nickname \"abcd\""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        TempDir data;
        SimRun sim(data.path);
        ASSERT_EQ(sim.run(std::string("tap TouchImage\nwait 1.1\nselect CountryDropdown 3\ntype NicknameInput ") +
                          c.typed + "\ntap SaveButton\nprint pref pref_nickname\n"),
                  0);
        EXPECT_EQ(sim.factsStartingWith("pref"), Facts{c.stored});
        auto* text = sim.driver->engine().scene().find("NicknameInput/Text")->getComponent<engine::Text>();
        const bool refused = std::string(c.stored).ends_with("missing");
        EXPECT_EQ(text->color, refused ? engine::Vec4(1, 0, 0, 1) : engine::Vec4(1, 1, 1, 1));
    }
}

}  // namespace
