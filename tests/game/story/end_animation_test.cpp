/*
 * Plays the part of the end animation inside a built story scene and checks what it takes from the
 * player when enabled and what endAnim() gives back. SetUp leaves the animator, the animation and
 * the last door's component disabled, so whatever turns on later is the doing of the code under
 * test. The Animator is given no states here, so the tests call soundNotification() and endAnim()
 * by hand where an animation would. The last door is watched through doorButton, which becomes
 * active only when a door offers itself.
 */
#include <gtest/gtest.h>

#include "engine/physics/box_collider.hpp"
#include "engine/ui/button.hpp"
#include "game/story/end_animation.hpp"
#include "game/story/open_doors.hpp"
#include "tests/game/story/story_fixture.hpp"

namespace {

using engine::Vec3;

// The player with its end animation (disabled, as the circles find it), the
// hands, and the last door at x = 10 with its component disabled.
struct Ending : ::testing::Test {
    testing_support::LogCapture quiet;
    std::unique_ptr<story_test::StoryScene> st;
    game::EndAnimation* end = nullptr;
    engine::Animator* playerAnim = nullptr;
    engine::GameObject *joysticks = nullptr, *hands = nullptr, *lastDoor = nullptr, *doorButton = nullptr;

    void SetUp() override {
        // st is still null while this callback runs, so whatever hangs on st->player has to be
        // added after make_unique returns.
        st = std::make_unique<story_test::StoryScene>([&](engine::Scene& s) {
            joysticks = &s.createObject("Joysticks");
            hands = &s.createObject("Hands");
            hands->setActive(false);
            doorButton = &s.createObject("doorButton");
            doorButton->addComponent<engine::Button>();
            doorButton->setActive(false);
            lastDoor = &s.createObject("LastDoor");
            lastDoor->transform().setPosition({10, 1, 0});
            auto& box = lastDoor->addComponent<engine::BoxCollider>();
            box.setTrigger(true);
            box.setSize({2, 2, 2});
            auto& door = lastDoor->addComponent<game::openDoors>();
            door.lastDoor = true;
            door.setEnabled(false);
        });
        playerAnim = &st->player->addComponent<engine::Animator>();
        playerAnim->setEnabled(false);
        end = &st->player->addComponent<game::EndAnimation>();
        end->setEnabled(false);
        end->joysticks = *joysticks;
        end->hands = *hands;
        end->lastDoor = *lastDoor;
        st->story->griskDestroyed = true;  // the circles did it, 5 s before the animation
        st->f.frames(1);
    }
    // Steps out before stepping in: the trigger spans x from 9 to 11, and only a move across its
    // edge counts as an entry, so a second walk works as well as the first.
    void walkToTheLastDoor() {
        st->moveTo({0, 1, -10});
        st->moveTo({10, 1, 0});
    }
};

TEST_F(Ending, TheAnimationHoldsThePlayerStillFacingWest) {
    end->setEnabled(true);
    st->f.frames(3);
    EXPECT_FALSE(st->controller->enabled());
    EXPECT_NEAR(st->player->transform().eulerAngles().y, 270.0f, 1e-3f) << "the look control stands aside";
    EXPECT_EQ(joysticks->transform().localScale(), Vec3(0, 0, 0));
    EXPECT_TRUE(playerAnim->enabled());
    EXPECT_TRUE(hands->activeSelf());

    end->soundNotification();
    EXPECT_TRUE(st->playerSource->isPlaying());
    EXPECT_EQ(st->playerSource->clip()->name(), "notification");
}

TEST_F(Ending, ItsLastEventHandsTheControlsBackAndOnlyThenTheLastDoorIsOffered) {
    end->setEnabled(true);
    st->f.frames(2);
    // griskDestroyed is already true, so the disabled door component is the only thing left to
    // keep the button hidden.
    walkToTheLastDoor();
    EXPECT_FALSE(doorButton->activeSelf()) << "not before the end animation is over";

    end->endAnim();
    EXPECT_EQ(st->queued(), std::vector<std::string>{"Time to get out of here.. 2 1"});
    EXPECT_EQ(st->events(), std::vector<std::string>{"Grisk_dead"});
    EXPECT_TRUE(lastDoor->getComponent<game::openDoors>()->enabled());
    EXPECT_TRUE(st->controller->enabled());
    EXPECT_EQ(joysticks->transform().localScale(), Vec3(1, 1, 1));
    EXPECT_FALSE(hands->activeSelf());
    // A frame passes before the lookup so that the removal of the Animator has been carried out.
    st->f.frame();
    EXPECT_EQ(st->player->getComponent<engine::Animator>(), nullptr) << "it cannot play again";

    // The player still stands at the door from the first walk; leaving and returning gives the now
    // enabled component an entry to answer.
    walkToTheLastDoor();
    EXPECT_TRUE(doorButton->activeSelf());
    st->f.seconds(5);
    EXPECT_EQ(st->objective->text, "Find the way out");
}

}  // namespace
