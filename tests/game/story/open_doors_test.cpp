/*
 * Checks doors that swing about their vertical axis and are worked by one shared on-screen button.
 * Each test builds a fresh engine and scene through the fixture, walks the player into a trigger
 * volume with moveTo, fires the button's click event and runs frames until the swing has settled.
 * Entering a volume shows the button and adds the door's listener to it, and leaving undoes both,
 * so button visibility and listener count are the main evidence. build() has to come first,
 * because it sets the button and scene pointers the other helpers use.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/physics/box_collider.hpp"
#include "engine/ui/button.hpp"
#include "game/story/open_doors.hpp"
#include "tests/game/story/story_fixture.hpp"

namespace {

using engine::Vec3;
using game::openDoors;

// In degrees from 0 up to 360, so a door resting a hair below its closed 0 reads as nearly 360.
float yawOf(const engine::GameObject& o) { return o.transform().eulerAngles().y; }

// Hinged doors at x = 0 and x = 10, each in a 2-unit trigger volume, sharing
// the one "doorButton"; the player starts away from both.
struct Hinged : ::testing::Test {
    // Declared before st, so it is destroyed after the engine and still captures what the engine
    // logs while shutting down.
    testing_support::LogCapture quiet;
    std::unique_ptr<story_test::StoryWorld> st;
    // Both objects belong to the scene inside st, so each build() replaces the pointers and those
    // from an earlier build dangle.
    engine::GameObject* button = nullptr;
    engine::GameObject* lastScene = nullptr;

    static openDoors& door(engine::Scene& s, const char* name, Vec3 at, float yaw) {
        auto& o = s.createObject(name);
        o.transform().setPosition(at);
        o.transform().setEulerAngles({0, yaw, 0});
        auto& t = o.addComponent<engine::BoxCollider>();
        t.setTrigger(true);
        t.setSize({2, 2, 2});
        return o.addComponent<openDoors>();
    }

    // The doors callback runs while the scene is being made, before the fixture's first two
    // frames, so fields a test sets there are in place when the doors first run.
    void build(const std::function<void(engine::Scene&)>& doors) {
        st.reset();  // one engine at a time
        st = std::make_unique<story_test::StoryWorld>([&](engine::Scene& s) {
            // A decoy first: the door takes the last button of that name.
            s.createObject("doorButton").addComponent<engine::Button>();
            button = &s.createObject("doorButton");
            button->addComponent<engine::Button>();
            // Hidden from the start, so a test that finds it active knows a door showed it.
            button->setActive(false);
            lastScene = &s.createObject("LastScene");
            lastScene->setActive(false);
            doors(s);
        });
    }
    // Fires the event itself, with no pointer input and no check that the button is shown; tests
    // assert activeSelf() first where that matters.
    void press() { button->getComponent<engine::Button>()->onClick.invoke(); }
    engine::UiEvent<>& clicks() { return button->getComponent<engine::Button>()->onClick; }
};

TEST_F(Hinged, APressSwingsTheDoorOpenOntoItsAngleAndTheNextOneBackShut) {
    openDoors* d = nullptr;
    build([&](engine::Scene& s) { d = &door(s, "Door", {0, 1, 0}, 0); });
    auto& o = d->gameObject();
    st->moveTo({0, 1, 0});
    ASSERT_TRUE(button->activeSelf());
    press();
    st->f.frame();
    EXPECT_NEAR(yawOf(o), 9.0f, 0.01f) << "a tenth of the way in one frame";
    st->f.seconds(3);
    // Approached from below, the easing alone would creep on just short of 90.
    EXPECT_FLOAT_EQ(yawOf(o), 90.0f);
    st->f.seconds(1);
    EXPECT_FLOAT_EQ(yawOf(o), 90.0f) << "it has stopped";

    press();
    st->f.seconds(3);
    const float shut = yawOf(o);
    // Closing may stop slightly to either side of 0: a yaw of 0.4 gives 0.4 here, and 359.7 gives
    // 0.3.
    EXPECT_LT(std::fmin(shut, 360 - shut), 1.0f);
    st->f.seconds(1);
    EXPECT_FLOAT_EQ(yawOf(o), shut);
    EXPECT_TRUE(quiet.contains("clicked"));

    // The "q" key works the door as a press does.
    st->f.engine->input().queueKeyTap(engine::Key::Q);
    // The tap is queued, so it takes effect in the frames run here; the player is still in the
    // trigger, as the key needs no new entry.
    st->f.seconds(3);
    EXPECT_FLOAT_EQ(yawOf(o), 90.0f);
}

TEST_F(Hinged, TheOpenYawIsTheClosedOnePlusOrMinusTheAngleWithinAFullTurn) {
    struct Case {
        float closed;
        int angle;
        bool invert;
        float open;
    };
    // The open yaw is closed plus angle, or closed minus angle when inverted, brought into one
    // turn: 270 + 90 = 360 becomes 0, and 10 - 90 = -80 becomes 280.
    const Case cases[] = {
        {0, 90, false, 90},
        {270, 90, false, 0},    // reached the long way round: plain subtraction
        {100, 90, true, 10},
        {10, 90, true, 280},    // below 0 it is brought into the yaw's range, or it never stops
        {200, 120, false, 320},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "closed " << c.closed << " angle " << c.angle << " invert " << c.invert);
        openDoors* d = nullptr;
        build([&](engine::Scene& s) {
            d = &door(s, "Door", {0, 1, 0}, c.closed);
            // Set after the component was added, yet endRotation has to reflect it, so the door
            // must not work out its target on being added.
            d->doorAngle = c.angle;
            d->invert = c.invert;
        });
        EXPECT_NEAR(d->endRotation, c.open, 1e-3f);
        // Called directly, since the player stays away from the trigger and the button plays no
        // part in this test.
        d->onDoorButtonClicked();
        st->f.seconds(4);
        const float yaw = yawOf(d->gameObject());
        // A plain difference with no wrap: for the target 0 a yaw of 359.9 would fail, so the door
        // closed at 270 has to come down to 0 from above.
        EXPECT_LT(std::fabs(yaw - c.open), 1.0f) << yaw;
        st->f.seconds(1);
        EXPECT_FLOAT_EQ(yawOf(d->gameObject()), yaw) << "it has stopped";
    }
}

TEST_F(Hinged, TheButtonIsOfferedOnlyToThePlayerAndOnePressWorksEveryDoorItStandsAt) {
    openDoors *a = nullptr, *b = nullptr;
    engine::GameObject* crate = nullptr;
    build([&](engine::Scene& s) {
        a = &door(s, "A", {0, 1, 0}, 0);
        // A's volume covers x from -1 to 1 and B's from 0.5 to 2.5, so they share 0.5 to 1.
        b = &door(s, "B", {1.5f, 1, 0}, 0);  // the volumes overlap around x = 0.75
        crate = &s.createObject("Crate");
        crate->transform().setPosition({0, 1, -20});
        crate->addComponent<engine::CharacterController>();
    });
    crate->transform().setPosition({0, 1, 0});
    st->f.frames(3);
    EXPECT_FALSE(button->activeSelf()) << "only what is tagged Player counts";
    // The line is logged for the crate too, so it shows that the trigger reported an entry, not
    // that the player was accepted.
    EXPECT_TRUE(quiet.contains("player enter"));

    st->moveTo({0.75f, 1, 0});
    ASSERT_TRUE(button->activeSelf());
    EXPECT_EQ(clicks().listenerCount(), 2u);
    press();
    EXPECT_TRUE(a->opened);
    EXPECT_TRUE(b->opened);

    st->moveTo({0, 1, -10});
    EXPECT_FALSE(button->activeSelf());
    // A listener left behind would let a press made at another door work this one from afar.
    EXPECT_EQ(clicks().listenerCount(), 0u);
    EXPECT_TRUE(quiet.contains("player exit"));
}

TEST_F(Hinged, AOneShotDoorOpensOnceAndLeavesTheButtonToTheOtherDoors) {
    openDoors *once = nullptr, *other = nullptr;
    build([&](engine::Scene& s) {
        once = &door(s, "Once", {0, 1, 0}, 0);
        once->closeable = false;
        other = &door(s, "Other", {10, 1, 0}, 0);
    });
    // Taken now because the component removes itself later; after that once dangles, while the
    // object lives on.
    engine::GameObject& onceDoor = once->gameObject();
    st->moveTo({0, 1, 0});
    press();
    EXPECT_FALSE(button->activeSelf()) << "withdrawn at the press";
    st->f.seconds(0.9);
    EXPECT_NE(onceDoor.getComponent<openDoors>(), nullptr);
    // Together the two waits make 1.1 s, so the checks at 0.9 s and 1.1 s bracket the removal.
    st->f.seconds(0.2);
    EXPECT_EQ(onceDoor.getComponent<openDoors>(), nullptr) << "removed a second after the press";
    const float kept = yawOf(onceDoor);
    // The swing ends with the component, near 90 but not necessarily on it, so the yaw reached is
    // kept for the later comparison.
    EXPECT_GT(kept, 80.0f);

    st->moveTo({0, 1, -10});
    st->moveTo({10, 1, 0});
    ASSERT_TRUE(button->activeSelf());
    EXPECT_EQ(clicks().listenerCount(), 1u);
    press();
    EXPECT_TRUE(other->opened);
    EXPECT_TRUE(button->activeSelf()) << "the removed door's press would have hidden it";
    st->f.seconds(1);
    EXPECT_FLOAT_EQ(yawOf(onceDoor), kept);
}

TEST_F(Hinged, AOneShotDoorNeverOffersItsButtonAgainWhileThePlayerStandsStillInItsTrigger) {
    // As the house's doors are: a 4 x 4 trigger that turns with the door
    // about its middle. The player stands near a corner, so the turning
    // volume leaves them halfway and comes back over them.
    openDoors* once = nullptr;
    build([&](engine::Scene& s) {
        once = &door(s, "Once", {0, 1, 0}, 0);
        once->closeable = false;
        once->gameObject().getComponent<engine::BoxCollider>()->setSize({4, 3, 4});
    });
    // This point is about 2.62 from the door's axis. Turned by 45 degrees, the square reaches 2 in
    // that direction and misses it; at 0 and 90 degrees its corner covers it.
    st->moveTo({1.85f, 1, 1.85f});
    ASSERT_TRUE(button->activeSelf());
    press();
    engine::GameObject& onceDoor = once->gameObject();
    // Guards the test itself: if the player were never reported as leaving, the loop below would
    // pass without having met the case.
    bool leftTheTrigger = false;
    for (int frame = 0; frame < 180; ++frame) {
        st->f.frame();
        leftTheTrigger = leftTheTrigger || quiet.contains("player exit");
        ASSERT_FALSE(button->activeSelf()) << "offered again " << frame << " frames after the press";
    }
    EXPECT_TRUE(leftTheTrigger) << "the turning volume swept off the player, as the fault needs";
    EXPECT_EQ(onceDoor.getComponent<openDoors>(), nullptr) << "removed a second after the press";
    EXPECT_EQ(clicks().listenerCount(), 0u);
}

TEST_F(Hinged, TheLastDoorWaitsForTheEndAnimationAndThenStartsTheFinalScene) {
    openDoors* last = nullptr;
    build([&](engine::Scene& s) {
        last = &door(s, "LastDoor", {0, 1, 0}, 0);
        last->lastDoor = true;
        last->setEnabled(false);  // the end animation enables it
    });
    last->lastScene = *lastScene;
    engine::GameObject& lastDoor = last->gameObject();

    // With this condition met, the disabled component is what holds the door back.
    st->story->griskDestroyed = true;  // the circles are done; the end animation still plays
    st->moveTo({0, 1, 0});
    EXPECT_FALSE(button->activeSelf());
    // Even a report that reached the disabled door directly offers nothing.
    last->onTriggerEnter(*st->controller);
    EXPECT_FALSE(button->activeSelf());
    EXPECT_EQ(clicks().listenerCount(), 0u);
    EXPECT_EQ(yawOf(lastDoor), 0.0f);

    last->setEnabled(true);
    // Stepping out and in again gives the now enabled door a fresh entry report.
    st->moveTo({0, 1, -10});
    st->moveTo({0, 1, 0});
    ASSERT_TRUE(button->activeSelf());
    press();
    EXPECT_TRUE(lastScene->activeSelf());
    EXPECT_FALSE(st->camera->activeSelf()) << "the player's first child";
    st->f.seconds(3);
    EXPECT_FLOAT_EQ(yawOf(lastDoor), 90.0f);
}

// The counterpart of the test above: there the flag was set and the component disabled, here it is
// the other way round, so each condition is shown to matter.
TEST_F(Hinged, AnEnabledLastDoorStillIgnoresThePlayerUntilTheGriskIsDestroyed) {
    build([&](engine::Scene& s) { door(s, "LastDoor", {0, 1, 0}, 0).lastDoor = true; });
    st->moveTo({0, 1, 0});
    EXPECT_FALSE(button->activeSelf());
    st->story->griskDestroyed = true;
    st->moveTo({0, 1, -10});
    st->moveTo({0, 1, 0});
    EXPECT_TRUE(button->activeSelf());
}

}  // namespace
