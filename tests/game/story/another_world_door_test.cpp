/*
 * Checks the way back from the forest: a trigger door that only queues a puzzled remark until the
 * player has the receipt, and then leads into the house. The fixture builds both places in one
 * scene and wires paper, door, noise and music together, and the tests drive it by clicking the
 * paper's button and walking the player into the door. The story's hasReceipt flag links the two
 * halves: the paper sets it, and the door behaves differently afterwards. Results are read from
 * the queued remarks, the events and the state of the scene objects.
 */
#include <gtest/gtest.h>

#include "engine/physics/box_collider.hpp"
#include "engine/render/render_settings.hpp"
#include "engine/ui/button.hpp"
#include "game/stalker/noise.hpp"
#include "game/story/another_world_door.hpp"
#include "game/story/another_world_paper.hpp"
#include "tests/game/story/story_fixture.hpp"

namespace {

using engine::Vec3;

// The forest with the paper and the door back at z = -20; the house, its
// circles and items inactive.
struct WayBack : ::testing::Test {
    // Declared before the scene, so it is built first and destroyed last, and log capture outlives
    // everything in the scene.
    testing_support::LogCapture quiet;
    std::unique_ptr<story_test::StoryScene> st;
    engine::GameObject *forest = nullptr, *house = nullptr, *circles = nullptr, *items = nullptr;
    engine::GameObject *paper = nullptr, *paperAction = nullptr, *receiptButton = nullptr;
    engine::AudioSource* music = nullptr;
    game::Noise* noise = nullptr;

    void SetUp() override {
        st = std::make_unique<story_test::StoryScene>([&](engine::Scene& s) {
            house = &s.createObject("House");
            house->setActive(false);
            circles = &s.createObject("Circles");
            circles->setActive(false);
            items = &s.createObject("Items");
            items->setActive(false);
            forest = &s.createObject("Forest");
            // The noise and the music sit outside the forest object, so they stay active when the
            // door switches the forest off. The paper and the door are its children and go with
            // it.
            noise = &s.createObject("NoiseCam").addComponent<game::Noise>();
            music = &s.createObject("Music").addComponent<engine::AudioSource>();
            music->setClip(story_test::clip("forest", 60));
            paperAction = &s.createObject("ActionButton");
            paperAction->addComponent<engine::Button>();
            receiptButton = &s.createObject("ReceiptButton");
            receiptButton->setActive(false);
            paper = &s.createObject("Paper", &forest->transform());
            auto& p = paper->addComponent<game::AnotherWorldPaper>();
            p.btn = *paperAction;
            p.paperBtn = *receiptButton;
            auto& d = s.createObject("DoorBack", &forest->transform());
            d.transform().setPosition({0, 1, -20});
            auto& box = d.addComponent<engine::BoxCollider>();
            box.setTrigger(true);
            box.setSize({2, 2, 2});
            auto& door = d.addComponent<game::AnotherWorldDoor>();
            door.environment = *house;
            door.govno = *circles;
            door.govnoObjects = *items;
            door.anotherWorld = *forest;
            door.noise = *noise;
            door.music = *music;
            door.houseSound = story_test::clip("house", 60);
        });
        // The player is assigned here because st is still null while make_unique builds the scene,
        // so the lambda cannot reach st->player.
        for (auto* p : st->f.current().findObjectsOfType<game::AnotherWorldPaper>()) p->player = *st->player;
        for (auto* d : st->f.current().findObjectsOfType<game::AnotherWorldDoor>()) d->player = *st->player;
        st->f.frames(1);
    }
    // Stops at z = -10 first, outside the door's box, which spans z = -21 to -19. A second call
    // therefore leaves the trigger and enters it anew.
    void enterDoor() {
        st->moveTo({0, 1, -10});
        st->moveTo({0, 1, -20});
    }
};

TEST_F(WayBack, WithoutTheReceiptTheDoorOnlyPuzzlesThePlayerEachTime) {
    // Kept from before the visits, so the comparison below needs no fixed fog distance.
    const float fog = engine::renderSettings(st->f.current()).fogEndDistance;
    enterDoor();
    enterDoor();
    EXPECT_EQ(st->queued(), (std::vector<std::string>{"Something is wrong 2 -1", "Something is wrong 2 -1"}));
    EXPECT_TRUE(forest->activeSelf());
    EXPECT_FALSE(house->activeSelf());
    EXPECT_FLOAT_EQ(engine::renderSettings(st->f.current()).fogEndDistance, fog);
    // The scene never sets this delay, so 10 is the component's own starting value, which a
    // refused entry must leave alone.
    EXPECT_EQ(noise->minNoiseDelay, 10);
    EXPECT_TRUE(st->events().empty());
}

TEST_F(WayBack, ThePaperGivesTheReceiptQuietlyAndTheDoorThenLeadsIntoTheHouse) {
    paperAction->getComponent<engine::Button>()->onClick.invoke();
    EXPECT_FALSE(paperAction->activeSelf());
    EXPECT_TRUE(receiptButton->activeSelf());
    EXPECT_TRUE(st->story->hasReceipt);
    EXPECT_EQ(st->queued(), (std::vector<std::string>{"Looks like some kind of recipe 2 1", "Why..? 2 1"}));
    // The paper's removal is checked one frame after the click, not straight away.
    st->f.frame();
    EXPECT_EQ(st->f.current().find("Paper", true), nullptr);
    EXPECT_TRUE(st->events().empty());

    st->f.seconds(7);  // the paper's remarks are over
    enterDoor();
    auto& scene = st->f.current();
    EXPECT_FLOAT_EQ(engine::renderSettings(scene).fogEndDistance, 10.0f);
    // Just the door's three remarks remain, because the wait above let the paper's two leave the
    // queue.
    EXPECT_EQ(st->queued(), (std::vector<std::string>{"What was that? 2 -1", "Who painted this on the floor? 2 -1",
                                                      "May be I need to put something in a circles 2 -1"}));
    EXPECT_EQ(st->events(), std::vector<std::string>{"Another_world_passed"});
    EXPECT_TRUE(house->activeSelf());
    EXPECT_TRUE(circles->activeSelf());
    EXPECT_TRUE(items->activeSelf());
    EXPECT_FALSE(forest->activeSelf());
    // By the pause rule in the noise tests, these bounds give 3 to 9 whole seconds. For example, a
    // draw of 0.5 gives 3 + floor(0.5 * 7) = 6.
    EXPECT_EQ(noise->minNoiseDelay, 3);
    EXPECT_EQ(noise->maxNoiseDelay, 10);
    EXPECT_TRUE(music->isPlaying());
    EXPECT_EQ(music->clip()->name(), "house");
    // The walk ended at (0, 1, -20), so this position can only come from the door moving the
    // player.
    EXPECT_EQ(st->player->transform().position(), Vec3(16, 6.5f, -29));
    EXPECT_TRUE(st->controller->enabled());
    st->f.seconds(5.1);
    EXPECT_EQ(st->objective->text, "Put items from the receipt on the floor");
}

}  // namespace
