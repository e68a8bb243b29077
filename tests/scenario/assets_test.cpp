// Every scene a player can load is drawn with the assets it names: no
// texture, model, sprite or sound stands in for a missing one. The story's
// later steps are checked as the bot plays them (story_test.cpp).
#include <gtest/gtest.h>

#include <cctype>

#include "engine/ui/sprite.hpp"
#include "game/shell/country_table.hpp"
#include "scenes/game_content.hpp"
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

// Every country of the profile's table has its flag, drawn large enough to
// stay sharp in a phone's row of ranks; only a country the current flag set
// no longer has (the Netherlands Antilles) keeps its old small picture.
TEST(Assets, EveryCountryHasAFlagSharpAtPhoneSize) {
    std::vector<std::string> missing, small;
    for (const game::CountryRow& row : game::countryTable()) {
        std::string code = row.code;
        for (char& c : code) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        const auto sprite = engine::loadSprite("flags/" + code + ".png");
        if (!sprite)
            missing.push_back(code);
        else if (sprite->width < 64)
            small.push_back(code);
    }
    EXPECT_EQ(missing, std::vector<std::string>{});
    EXPECT_EQ(small, std::vector<std::string>{"an"});
}

}  // namespace
