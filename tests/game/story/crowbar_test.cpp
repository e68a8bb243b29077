/*
 * Checks that one press on the crowbar sets the player's flag, queues a remark, records an event,
 * hides the button and removes the crowbar.
 */
#include "game/story/crowbar.hpp"

#include "tests/game/story/story_scene.hpp"

namespace {

using story_test::Queued;

struct CrowbarTest : story_test::StoryScene {};

TEST_F(CrowbarTest, TakingTheCrowbarArmsThePlayerForThePanel) {
    build([&](engine::Scene& s) {
        auto& c = s.createObject("Crowbar").addComponent<game::Crowbar>();
        c.player = *player;
        c.btn = *button;
    });
    // Checked before the press, so the flag seen afterwards can only come from it.
    ASSERT_FALSE(record->hasCrowbar);
    press();
    EXPECT_TRUE(record->hasCrowbar);
    EXPECT_FALSE(button->activeSelf());
    EXPECT_EQ(queued(), (Queued{{"It will be useful", 2, 1}}));
    EXPECT_EQ(events(), std::vector<std::string>{"Crowbar_founded"});
    f.frames(1);
    EXPECT_FALSE(exists("Crowbar"));
    EXPECT_EQ(objectiveLater(), "Fix the light");
}

}  // namespace
