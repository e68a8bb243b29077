/*
 * Checks which enter and exit reports trigger volumes give, to whom, and how often. Each test
 * places a volume, moves a controller or body through or near it, and compares the lines logged on
 * either side after some simulated time. Whole lists are mostly compared, so a duplicate, missing
 * or misordered report fails as surely as a wrong name. Timing matters: the waits are chosen so
 * that the mover is clearly inside, past or at rest when the log is read.
 */
#include <gtest/gtest.h>

#include "tests/engine/physics/physics_fixture.hpp"

namespace physics_test {
namespace {

using Lines = std::vector<std::string>;

class PhysicsTriggerTest : public PhysicsTest {
protected:
    // A static trigger box with a log.
    ReportLog& zone(engine::Scene& s, Vec3 position, Vec3 size, const std::string& name = "Zone") {
        auto& c = box(s, name, position, size);
        c.setTrigger(true);
        // Handing back the log gives tests the report list directly, and the volume itself stays
        // reachable through the log's gameObject().
        return c.gameObject().addComponent<ReportLog>();
    }
};

TEST_F(PhysicsTriggerTest, AControllerWalkingThroughAVolumeEntersAndLeavesOnceOnBothSides) {
    ReportLog* inZone = nullptr;
    ReportLog* onPlayer = nullptr;
    build([&](engine::Scene& s) {
        floor(s);
        // Spans x from 3 to 5. At 3 units a second the player is at about 3.6 after 1.2 seconds,
        // and near 9.6 after the further two.
        inZone = &zone(s, Vec3(4, 1, 0), Vec3(2, 2, 4));
        auto& cc = player(s, Vec3(0, 0.05f, 0));
        cc.gameObject().getComponent<Walker>()->velocity = Vec3(3, 0, 0);
        onPlayer = &cc.gameObject().addComponent<ReportLog>();
    });
    seconds(1.2);  // well inside
    EXPECT_EQ(inZone->lines, Lines{"enter:Player"});
    EXPECT_EQ(onPlayer->lines, Lines{"enter:Zone"});
    seconds(2);  // well past
    EXPECT_EQ(inZone->lines, (Lines{"enter:Player", "exit:Player"}));
    EXPECT_EQ(onPlayer->lines, (Lines{"enter:Zone", "exit:Zone"}));
}

TEST_F(PhysicsTriggerTest, ABodyFallingThroughAVolumeEntersAndLeavesOnceOnBothSides) {
    ReportLog* inZone = nullptr;
    ReportLog* onBall = nullptr;
    build([&](engine::Scene& s) {
        // Spans heights -0.5 to 0.5 with no floor beneath, so the ball passes right through and
        // has to leave again.
        inZone = &zone(s, Vec3(0, 0, 0), Vec3(4, 1, 4));
        onBall = &ball(s, "Ball", Vec3(0, 3, 0)).gameObject().addComponent<ReportLog>();
    });
    seconds(2);
    EXPECT_EQ(inZone->lines, (Lines{"enter:Ball", "exit:Ball"}));
    EXPECT_EQ(onBall->lines, (Lines{"enter:Zone", "exit:Zone"}));
}

TEST_F(PhysicsTriggerTest, ABodyThatComesToRestInsideStaysInsideWhileAsleep) {
    ReportLog* inZone = nullptr;
    engine::Rigidbody* rb = nullptr;
    build([&](engine::Scene& s) {
        floor(s);
        inZone = &zone(s, Vec3(0, 1, 0), Vec3(4, 2, 4));
        rb = &ball(s, "Ball", Vec3(0, 1.5f, 0));
    });
    // Long enough for the ball to settle and be put to sleep, which is the state under test.
    seconds(6);
    // Without this check the test could pass with a ball that was still awake, and would say
    // nothing about sleeping bodies.
    EXPECT_TRUE(rb->isSleeping());
    // A sleeping body produces no fresh movement, yet that must not be read as a departure, nor as
    // a second arrival.
    EXPECT_EQ(inZone->lines, Lines{"enter:Ball"});
}

// Bullet can keep contact points for shapes that are close but not yet touching, so a nearby pair
// alone must not count as being inside.
TEST_F(PhysicsTriggerTest, ABodyRestingJustBelowAVolumeIsNotInsideIt) {
    ReportLog* inZone = nullptr;
    build([&](engine::Scene& s) {
        floor(s);
        inZone = &zone(s, Vec3(0, 2.01f, 0), Vec3(4, 2, 4));  // bottom 0.01 above the ball's top
        ball(s, "Ball", Vec3(0, 0.5f, 0));
    });
    seconds(1);
    EXPECT_TRUE(inZone->lines.empty());
}

TEST_F(PhysicsTriggerTest, ABodySwitchedOffAndOnInsideArrivesAgain) {
    ReportLog* inZone = nullptr;
    engine::Rigidbody* rb = nullptr;
    build([&](engine::Scene& s) {
        floor(s);
        inZone = &zone(s, Vec3(0, 1, 0), Vec3(4, 2, 4));
        rb = &ball(s, "Ball", Vec3(0, 0.5f, 0));
    });
    // Gives the first arrival time to be reported, so that the second one can be told apart from
    // it.
    seconds(0.5);
    // Off and on again between two steps: still a new arrival.
    rb->gameObject().setActive(false);
    rb->gameObject().setActive(true);
    seconds(0.5);
    // Two arrivals with no exit between them: switching off forgets the overlap without reporting
    // a departure.
    EXPECT_EQ(inZone->lines, (Lines{"enter:Ball", "enter:Ball"}));
}

TEST_F(PhysicsTriggerTest, ATriggerCarriedByABodyReportsWhatItSweepsOver) {
    ReportLog* carried = nullptr;
    build([&](engine::Scene& s) {
        auto& rb = ball(s, "Ball", Vec3(0, 5, 0), 0.25f);
        // Keeps the ball at height 5, level with the gate, for the whole run.
        rb.setUseGravity(false);
        rb.setVelocity(Vec3(4, 0, 0));
        auto& sensor = object(s, "Sensor", Vec3(0, 5, 0), &rb.transform());
        sensor.addComponent<engine::SphereCollider>().setTrigger(true);
        carried = &sensor.addComponent<ReportLog>();
        // The gate is a trigger too, so this also covers one trigger meeting another. It spans x
        // from 3.5 to 4.5, and at 4 units a second the ball is well beyond it after 2.5 seconds.
        zone(s, Vec3(4, 5, 0), Vec3(1, 1, 1), "Gate");
    });
    seconds(2.5);
    // The list is exact, so the sensor must not report the ball that carries it, although the two
    // overlap all along.
    EXPECT_EQ(carried->lines, (Lines{"enter:Gate", "exit:Gate"}));
}

TEST_F(PhysicsTriggerTest, AComponentCanIgnoreCollidersWithoutATag) {
    // Game code of the kind the levels use: only the player sets it off.
    class PlayerOnly : public engine::Component {
    public:
        std::vector<std::string> seen;
        void onTriggerEnter(engine::Collider& other) override {
            // The volume reports whatever enters; choosing who counts is left to the component.
            if (!other.gameObject().compareTag("Player")) return;
            seen.push_back(other.gameObject().name);
        }
    };
    PlayerOnly* door = nullptr;
    build([&](engine::Scene& s) {
        floor(s);
        auto& c = box(s, "Door", Vec3(3, 1, 0), Vec3(2, 2, 6));
        c.setTrigger(true);
        door = &c.gameObject().addComponent<PlayerOnly>();
        ball(s, "Crate", Vec3(3, 4, 0));  // untagged, falls into it
        // Named "Hero" so that a match can only come from the tag, not from the object's name.
        player(s, Vec3(0, 0.05f, 0), "Hero").gameObject().getComponent<Walker>()->velocity = Vec3(3, 0, 0);
    });
    seconds(2);
    EXPECT_EQ(door->seen, std::vector<std::string>{"Hero"});
}

TEST_F(PhysicsTriggerTest, StaticGeometryInsideAStaticVolumeIsNoArrival) {
    ReportLog* inZone = nullptr;
    build([&](engine::Scene& s) {
        inZone = &zone(s, Vec3(0), Vec3(4, 4, 4));
        // Overlaps the volume from the very start, but neither of the two has a body that could
        // arrive.
        box(s, "Crate", Vec3(0), Vec3(1, 1, 1));
    });
    seconds(1);
    EXPECT_TRUE(inZone->lines.empty());
}

TEST_F(PhysicsTriggerTest, OnlyEnabledComponentsOfActiveObjectsHearReports) {
    ReportLog* listening = nullptr;
    ReportLog* switchedOff = nullptr;
    ReportLog* onBody = nullptr;
    build([&](engine::Scene& s) {
        listening = &zone(s, Vec3(0), Vec3(4, 1, 4));
        // A second log on the same object as the first, so the two differ only in being enabled.
        switchedOff = &listening->gameObject().addComponent<ReportLog>();
        switchedOff->setEnabled(false);
        onBody = &ball(s, "Ball", Vec3(0, 3, 0)).gameObject().addComponent<ReportLog>();
    });
    seconds(2);
    EXPECT_EQ(listening->lines, (Lines{"enter:Ball", "exit:Ball"}));
    EXPECT_TRUE(switchedOff->lines.empty());
    EXPECT_EQ(onBody->lines, (Lines{"enter:Zone", "exit:Zone"}));
}

TEST_F(PhysicsTriggerTest, ReportsNameThePartThatEnteredAndReachTheBodysObject) {
    ReportLog* inZone = nullptr;
    ReportLog* onRoot = nullptr;
    ReportLog* onProbe = nullptr;
    ReportLog* onHull = nullptr;
    build([&](engine::Scene& s) {
        inZone = &zone(s, Vec3(3, 0, 0), Vec3(1, 1, 1));  // under the probe only
        auto& root = object(s, "Root", Vec3(0, 3, 0));
        root.addComponent<engine::Rigidbody>();
        onRoot = &root.addComponent<ReportLog>();
        // Hull and probe are separate colliders under one body on the root, which has no collider
        // itself. Only the probe is above the volume, which spans x from 2.5 to 3.5.
        auto& hull = object(s, "Hull", Vec3(0, 3, 0), &root.transform());
        hull.addComponent<engine::BoxCollider>();
        onHull = &hull.addComponent<ReportLog>();
        auto& probe = object(s, "Probe", Vec3(3, 3, 0), &root.transform());
        probe.addComponent<engine::SphereCollider>().setRadius(0.2f);
        onProbe = &probe.addComponent<ReportLog>();
    });
    seconds(2);
    // The volume is told the part that touched it, not the root that owns the body.
    EXPECT_EQ(inZone->lines, (Lines{"enter:Probe", "exit:Probe"}));
    EXPECT_EQ(onProbe->lines, (Lines{"enter:Zone", "exit:Zone"}));
    // The root hears the same reports as the probe because it holds the body; the hull, a mere
    // sibling, hears nothing.
    EXPECT_EQ(onRoot->lines, (Lines{"enter:Zone", "exit:Zone"}));
    EXPECT_TRUE(onHull->lines.empty());
}

TEST_F(PhysicsTriggerTest, AVolumeThatSwitchesOffWhatEntersItIsSafe) {
    // A kill volume: whatever comes in is taken out at once.
    class KillVolume : public engine::Component {
    public:
        int kills = 0;
        void onTriggerEnter(engine::Collider& other) override {
            ++kills;
            other.gameObject().setActive(false);
        }
    };
    KillVolume* volume = nullptr;
    ReportLog* inLava = nullptr;
    ReportLog* onBall = nullptr;
    build([&](engine::Scene& s) {
        auto& c = box(s, "Lava", Vec3(0), Vec3(4, 1, 4));
        c.setTrigger(true);
        volume = &c.gameObject().addComponent<KillVolume>();
        // Sits beside the KillVolume, so it must still hear of each arrival even when the ball has
        // already been switched off by then.
        inLava = &c.gameObject().addComponent<ReportLog>();
        onBall = &ball(s, "Ball", Vec3(0, 2, 0)).gameObject().addComponent<ReportLog>();
        // Falls from the same height as the first ball, so taking one out must not lose the report
        // for the other.
        ball(s, "Other", Vec3(1, 2, 0));
    });
    seconds(2);
    EXPECT_EQ(volume->kills, 2);
    EXPECT_FALSE(onBall->gameObject().activeSelf());
    // Taken out, they leave without a departure report on either side.
    EXPECT_EQ(inLava->count("enter:Ball"), 1);
    EXPECT_EQ(inLava->count("enter:Other"), 1);
    EXPECT_EQ(inLava->lines.size(), 2u);
    // Only the departure is ruled out on this side. Whether the ball hears of its own arrival
    // before going off is left open.
    EXPECT_EQ(onBall->count("exit:Lava"), 0);
}

}  // namespace
}  // namespace physics_test
