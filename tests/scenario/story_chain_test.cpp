// The story's chain table against the game: the story bot's route walks its
// props in its order, and a whole play-through logs its events in that order
// with the flag each step sets already set and the objective it names asked for.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/fpkit/aims_text.hpp"
#include "game/story/story_bot.hpp"
#include "game/story/story_chain.hpp"
#include "scenes/game.hpp"
#include "tests/support/sim_run.hpp"

namespace {

using game::StoryBot;
namespace chain = game::story_chain;

TEST(StoryChain, TheBotsRouteWalksThePropsInTheTablesOrder) {
    std::vector<std::string> walked;
    for (const StoryBot::Step& s : StoryBot::route())
        if (s.kind == StoryBot::Step::Kind::Walk || s.kind == StoryBot::Step::Kind::Door) walked.push_back(s.name);
    // Steps at the prop the player already stands at need no walk of their own.
    std::vector<std::string> props;
    for (const chain::Step& s : chain::kSteps)
        if (*s.prop && (props.empty() || props.back() != s.prop)) props.push_back(s.prop);
    size_t at = 0;
    for (const std::string& prop : props) {
        while (at < walked.size() && walked[at] != prop) ++at;
        ASSERT_LT(at, walked.size()) << prop << " is not on the route after the props before it";
        ++at;
    }
}

TEST(StoryChain, APlayThroughDoesEachStepAsTheTableSays) {
    testing_support::TempDir data;
    testing_support::SimRun sim(data.path);
    ASSERT_EQ(sim.run("load 1\nbot story\n"), 0) << sim.err.str();
    const auto flag = [](const char* name) {
        bool value = false;
        std::string why;
        EXPECT_TRUE(scenes::gameDefinition().flag(name, value, why)) << name << ": " << why;
        return value;
    };
    // The events the table names, in its order; the panel's first try may not happen.
    size_t next = 0;
    size_t seen = 0;
    constexpr int kFrameLimit = 600 * 60;
    for (int frame = 0; frame < kFrameLimit && next < chain::kSteps.size(); ++frame) {
        sim.driver->runFrames(1);
        const std::vector<std::string> facts = sim.facts();
        for (; seen < facts.size(); ++seen) {
            const std::string& fact = facts[seen];
            if (fact.rfind("bot ", 0) == 0) {
                ASSERT_EQ(fact.find("failed"), std::string::npos) << fact;
            }
            if (fact.rfind("event ", 0) != 0) continue;
            const std::string event = fact.substr(6);
            while (next < chain::kSteps.size() && !*chain::kSteps[next].event) ++next;
            if (event == "Crowbar_founded" && std::string(chain::kSteps[next].event) == "Electric_shield_no_crowbar")
                ++next;  // the crowbar found first
            if (next >= chain::kSteps.size() || event != chain::kSteps[next].event) continue;  // not a chain step
            SCOPED_TRACE(event);
            // Every flag of the steps up to here is set.
            for (size_t k = 0; k <= next; ++k) {
                const char* name = chain::kSteps[k].flag;
                EXPECT_TRUE(!*name || flag(name)) << name;
            }
            if (const char* objective = chain::kSteps[next].objective) {
                const game::AimsText* aims = game::AimsText::get();
                ASSERT_NE(aims, nullptr);
                EXPECT_EQ(aims->lastAim(), objective);
            }
            ++next;
        }
        if (sim.driver->engine().scene().buildIndex() == 0) break;
    }
    while (next < chain::kSteps.size() && !*chain::kSteps[next].event) ++next;
    EXPECT_EQ(next, chain::kSteps.size()) << "the chain stopped before " << chain::kSteps[next].handler;
}

}  // namespace
