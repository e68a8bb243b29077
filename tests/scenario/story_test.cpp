#include <gtest/gtest.h>

#include <algorithm>

#include "engine/core/engine.hpp"
#include "engine/render/render_list.hpp"
#include "tests/support/asset_check.hpp"
#include "tests/support/sim_run.hpp"

namespace {

using testing_support::SimRun;
using testing_support::TempDir;
using Facts = std::vector<std::string>;

// Game seconds the whole story may take the bot; it needs under three minutes.
constexpr int kStoryLimitSeconds = 600;

bool has(const Facts& facts, const std::string& line) { return std::find(facts.begin(), facts.end(), line) != facts.end(); }

// What the bot said went wrong, if anything.
std::string failure(const Facts& facts) {
    for (const std::string& f : facts)
        if (f.rfind("bot ", 0) == 0 && f.find("failed") != std::string::npos) return f;
    return {};
}

// The renderer lights a frame with a few lights only, the first made first:
// the carried flashlight, once on, must be one of them wherever the player is.
bool flashlightLit(engine::Engine& engine) {
    const engine::GameObject* beam = engine.scene().find("PlayerFlashlight", true);
    if (!beam || !beam->activeInHierarchy()) return true;
    engine::RenderList list;
    engine::collectRenderList(engine, list);
    const engine::Vec3 at = beam->transform().position();
    return std::any_of(list.lights.begin(), list.lights.end(), [&](const engine::LightData& l) {
        return l.type == engine::Light::Type::Spot && glm::distance(l.position, at) < 1e-3f;
    });
}

TEST(Story, TheBotPlaysTheWholeChainFromAFreshInstallBackToTheMenu) {
    TempDir data;
    testing_support::LogCapture log;
    testing_support::TextureNames textures;
    std::set<std::string> missingTextures;
    SimRun sim(data.path);
    ASSERT_EQ(sim.run("frames 1\ntap StoryButton\nbot story\n"), 0);
    // What the player sees on waking in the forest: the screamer's fire
    // button and black screen are gone, the joysticks back.
    bool woke = false;
    int darkSeconds = 0;
    for (int s = 0; s < kStoryLimitSeconds; ++s) {
        sim.driver->runFrames(60);
        const Facts facts = sim.facts();
        if (!woke && has(facts, "event Safe_screamer_passed")) {
            woke = true;
            engine::Scene& scene = sim.driver->engine().scene();
            for (const char* name : {"FireButton", "BlackScreen"}) {
                const engine::GameObject* o = scene.find(name, true);
                EXPECT_FALSE(o && o->activeInHierarchy()) << name << " still on screen";
            }
            const engine::GameObject* joysticks = scene.find("Joysticks", true);
            ASSERT_NE(joysticks, nullptr);
            EXPECT_EQ(joysticks->transform().localScale(), engine::Vec3(1));
        }
        if (!flashlightLit(sim.driver->engine())) ++darkSeconds;
        // Each step shows or swaps in things of its own (the TV's static, the
        // other world, the circles): every one drawn with what it names.
        for (const std::string& m : textures.missingIn(sim.driver->engine().scene())) missingTextures.insert(m);
        if (has(facts, "bot story finished") || !failure(facts).empty()) break;
    }
    EXPECT_TRUE(woke);
    EXPECT_EQ(testing_support::standInLines(log), std::vector<std::string>{});
    EXPECT_EQ(missingTextures, std::set<std::string>{});
    EXPECT_EQ(darkSeconds, 0) << "seconds the carried flashlight was on but not among the lights drawn";
    const Facts facts = sim.facts();
    ASSERT_EQ(failure(facts), "");
    ASSERT_TRUE(has(facts, "bot story finished")) << "not over in " << kStoryLimitSeconds << " game seconds";

    Facts events = sim.factsStartingWith("event ");
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.front(), "event Main_menu_start_story");
    events.erase(events.begin());
    // The panel may be tried before the crowbar is found, or the crowbar found first.
    const Facts panelFirst{"event Story_started",
                           "event Intro_passed",
                           "event Flashlight_founded",
                           "event Electric_shield_no_crowbar",
                           "event Crowbar_founded",
                           "event Electric_shield_with_crowbar",
                           "event Electric_shield_screamer_passed",
                           "event Safe_cant_open",
                           "event Book_founded",
                           "event Safe_opened",
                           "event Safe_screamer_passed",
                           "event Another_world_passed",
                           "event Grisk_dead"};
    Facts crowbarFirst = panelFirst;
    crowbarFirst.erase(crowbarFirst.begin() + 3);
    EXPECT_TRUE(events == panelFirst || events == crowbarFirst) << ::testing::PrintToString(events);

    // The ending hands the player back to the main menu.
    const Facts scenes = sim.factsStartingWith("scene ");
    EXPECT_EQ(scenes, (Facts{"scene 0", "scene 1", "scene 0"}));
    const auto lastEvent = std::find(facts.begin(), facts.end(), "event Grisk_dead");
    EXPECT_NE(std::find(lastEvent, facts.end(), "scene 0"), facts.end());
    EXPECT_EQ(sim.driver->engine().scene().buildIndex(), 0);
}

// Outside the story the bot finds no house: it says which step failed and
// why, once, and tries nothing after it.
TEST(Story, TheBotOutsideTheStoryNamesTheStepItCannotDoAndStops) {
    TempDir data;
    SimRun sim(data.path);
    ASSERT_EQ(sim.run("load 90\nbot story\nwait 5\n"), 0);
    const Facts facts = sim.facts();
    EXPECT_EQ(failure(facts), "bot BathroomDoor failed: walk-to BathroomDoor: no such object");
    const Facts bot = sim.factsStartingWith("bot ");
    EXPECT_EQ(bot.back(), failure(facts)) << "nothing after the failure";
}

}  // namespace
