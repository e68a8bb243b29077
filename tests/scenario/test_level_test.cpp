/*
 * Drives the scene loaded as 90 with scripted joystick, tap and drag commands, and checks how the
 * player walks, is stopped, turns the view, takes a prop and sets off a trigger. Each test makes
 * its own data directory and SimRun, runs a script and picks the printed facts out by their first
 * word. Facts are read in the order the script asked for them, so an index into the list stands
 * for a moment in the run. A joystick setting holds until the next joystick command, through the
 * waits between.
 */
#include <gtest/gtest.h>

#include "engine/render/renderer.hpp"
#include "game/fpkit/player_controller.hpp"
#include "tests/support/sim_run.hpp"

namespace {

using testing_support::SimRun;
using testing_support::TempDir;
using Facts = std::vector<std::string>;

// The axis is 0 for x, 1 for y and 2 for z. Reading stops at white space, so the object's name has
// to be a single word for the numbers to line up.
float coordinate(const std::string& positionFact, int axis) {
    // "position NAME x y z"
    std::istringstream in(positionFact);
    std::string word, name;
    float v[3];
    in >> word >> name >> v[0] >> v[1] >> v[2];
    return v[axis];
}

TEST(TestLevel, TheJoystickWalksThePlayerUntilTheCrateStopsIt) {
    TempDir data;
    SimRun sim(data.path);
    ASSERT_EQ(sim.run("load 90\nprint position Player\njoystick 0 1\nwait 1\nprint position Player\nwait 4\n"
                      "print position Player\nprint active ActionButton\n"),
              0);
    const Facts at = sim.factsStartingWith("position");
    ASSERT_EQ(at.size(), 3u);
    // The three facts are the start, one second later and five seconds later. Full stick forward
    // moves the player along +Z.
    EXPECT_NEAR(coordinate(at[1], 2) - coordinate(at[0], 2), 3.0f, 0.1f);  // 3 units a second
    // The crate's near face is at z 5.5; the capsule's radius keeps the body 0.4 short of it.
    EXPECT_NEAR(coordinate(at[2], 2), 5.1f, 0.15f);
    EXPECT_NEAR(coordinate(at[2], 1), coordinate(at[0], 1), 0.05f);  // stands on the floor
    EXPECT_EQ(sim.factsStartingWith("active"), (Facts{"active ActionButton true"}));
}

TEST(TestLevel, WallsStopThePlayerAndTheActionButtonTakesThePropAway) {
    TempDir data;
    SimRun sim(data.path);
    ASSERT_EQ(sim.run("load 90\njoystick 0 1\nwait 4\njoystick 0 0\ntap ActionButton\nwait 0.5\n"
                      "print text MessageText\nprint active Crate\nprint active ActionButton\n"
                      "joystick 1 0\nwait 6\nprint position Player\n"),
              0);
    EXPECT_EQ(sim.factsStartingWith("text"), (Facts{"text MessageText \"It will be useful\""}));
    // The prop is destroyed, not just switched off.
    EXPECT_EQ(sim.factsStartingWith("active"), (Facts{"active ActionButton false"}));
    // Asking for an object that is gone answers with an error line, so the script's two "print
    // active" commands leave one "active" fact and one "error".
    EXPECT_EQ(sim.factsStartingWith("error"), (Facts{"error no object Crate"}));
    // The east wall's inner face is at x 9.8.
    const float x = coordinate(sim.factsStartingWith("position").at(0), 0);
    // Six seconds at 3 units a second would carry the player 18 units, well past the wall, so a
    // stop between 9 and 9.8 is the wall's doing.
    EXPECT_GT(x, 9.0f);
    EXPECT_LT(x, 9.8f);
}

TEST(TestLevel, DraggingTheLookAreaTurnsTheViewAndVisibilityFollows) {
    TempDir data;
    SimRun sim(data.path);
    // The crate is straight ahead; half a turn puts it behind the camera.
    ASSERT_EQ(sim.run("load 90\nframes 2\nprint visible Crate\ndrag LookArea 900 0\nframes 3\nprint visible Crate\n"
                      "drag LookArea -900 0\nframes 3\nprint visible Crate\n"),
              0);
    // The drag back undoes the first one, so the third answer shows that the crate was merely out
    // of view and not gone.
    EXPECT_EQ(sim.factsStartingWith("visible"),
              (Facts{"visible Crate true", "visible Crate false", "visible Crate true"}));
}

TEST(TestLevel, WithMovingClearedTheBodyKeepsItsLastVelocity) {
    TempDir data;
    SimRun sim(data.path);
    ASSERT_EQ(sim.run("load 90\njoystick 0 1\nwait 0.5\n"), 0);
    auto* pc = sim.driver->engine().scene().findObjectOfType<game::PlayerController>();
    ASSERT_NE(pc, nullptr);
    // Cleared while the stick is still forward, so the velocity left on the body is the walking
    // one. The stick is let go afterwards, and the body still covers 3 units in the next second.
    pc->moving = false;
    ASSERT_EQ(sim.run("joystick 0 0\nprint position Player\nwait 1\nprint position Player\n"), 0);
    const Facts at = sim.factsStartingWith("position");
    EXPECT_NEAR(coordinate(at[1], 2) - coordinate(at[0], 2), 3.0f, 0.1f);
}

TEST(TestLevel, TheHouseTriggerShowsTheInteriorOnlyWhileThePlayerIsIn) {
    TempDir data;
    SimRun sim(data.path);
    // At 3 units a second the player goes 4.5 units west and then 6 east, ending 1.5 past the
    // starting point and clear of the trigger.
    ASSERT_EQ(sim.run("load 90\nprint active HouseInterior\njoystick -1 0\nwait 1.5\nprint active HouseInterior\n"
                      "joystick 1 0\nwait 2\nprint active HouseInterior\n"),
              0);
    EXPECT_EQ(sim.factsStartingWith("active"),
              (Facts{"active HouseInterior false", "active HouseInterior true", "active HouseInterior false"}));
}

}  // namespace
