/*
 * Presses the shared button once beside a flashlight and checks everything that press sets going:
 * the light swap, the queued lines, the event and the later objective.
 */
#include "game/story/flashlight.hpp"

#include "tests/game/story/story_scene.hpp"

namespace {

using story_test::Queued;

struct FlashlightTest : story_test::StoryScene {
    engine::GameObject* carried = nullptr;

    void SetUp() override {
        build([&](engine::Scene& s) {
            // Starts inactive under the player, so finding it active after the press can only be
            // the pickup's work.
            carried = &s.createObject("CarriedLight", &player->transform());
            carried->setActive(false);
            auto& f = s.createObject("Flashlight").addComponent<game::Flashlight>();
            f.player = *player;
            f.btn = *button;
            f.playerFlashlight = *carried;
        });
    }
};

TEST_F(FlashlightTest, TakingItLightsTheCarriedOneAndSendsThePlayerToThePanel) {
    press();
    EXPECT_FALSE(button->activeSelf());
    EXPECT_TRUE(carried->activeSelf());
    EXPECT_EQ(queued(), (Queued{{"This light is not enough", 2, 1},
                                {"I need to fix it!", 2, -1},
                                {"Electric panel was on this floor", 3, -1}}));
    EXPECT_EQ(events(), std::vector<std::string>{"Flashlight_founded"});
    // The lookup waits a frame so that the pickup's removal has been carried out.
    f.frames(1);
    EXPECT_FALSE(exists("Flashlight"));
    EXPECT_EQ(objectiveLater(), "Find an electric shield");
}

}  // namespace
