// Every scene a player can load is drawn with the assets it names: no
// texture, model, sprite or sound stands in for a missing one. The story's
// later steps are checked as the bot plays them (story_test.cpp).
#include <gtest/gtest.h>

#include "scenes/model_look.hpp"
#include "tests/support/asset_check.hpp"
#include "tests/support/sim_run.hpp"

namespace {

using testing_support::LogCapture;
using testing_support::SimRun;
using testing_support::TempDir;

TEST(Assets, EveryScenePlaysOneSecondWithNothingStandingIn) {
    testing_support::TextureNames textures;
    for (int scene : {0, 1, 2, 3, 4}) {
        SCOPED_TRACE("scene " + std::to_string(scene));
        TempDir data;
        LogCapture log;
        SimRun sim(data.path);
        ASSERT_EQ(sim.run("load " + std::to_string(scene) + "\nwait 1\n"), 0) << sim.err.str();
        EXPECT_EQ(sim.driver->engine().scene().buildIndex(), scene);
        EXPECT_EQ(testing_support::standInLines(log), std::vector<std::string>{});
        EXPECT_EQ(textures.missingIn(sim.driver->engine().scene()), std::set<std::string>{});
    }
}

// The check itself sees a missing texture and a missing model.
TEST(Assets, AMissingTextureOrModelIsFound) {
    testing_support::TextureNames textures;
    EXPECT_TRUE(textures.readable("plaster"));
    EXPECT_TRUE(textures.readable("noise"));
    EXPECT_FALSE(textures.readable("no_such_texture"));
    TempDir data;
    SimRun sim(data.path);
    LogCapture log;
    (void)scenes::gameModel("no_such_model");
    EXPECT_EQ(testing_support::standInLines(log).size(), 1u);
}

}  // namespace
