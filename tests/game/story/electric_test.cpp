#include "game/story/electric.hpp"

#include <cmath>

#include "tests/game/story/story_scene.hpp"

namespace {

using story_test::Queued;

const Queued kStuck{{"Can't open!", 1, -1}, {"Door stuck!", 1, -1}, {"I need find something to open", 2, -1}};

bool sameRotation(const engine::GameObject& o, const engine::Vec3& euler) {
    // A quaternion and its negative are the same rotation, hence the absolute value. The margin
    // allows about 0.16 degrees of difference.
    return std::abs(glm::dot(o.transform().rotation(), engine::quatFromEuler(euler))) > 1 - 1e-6f;
}

float roll(const engine::GameObject& o) {
    const float z = o.transform().eulerAngles().z;
    // Maps angles above 180 to negative ones, so a roll of 350 reads as -10.
    return z > 180 ? z - 360 : z;
}

// The panel: its door closed at (90, 0, 0), the lever resting at 145 degrees
// and a stand-in for the screamer, off.
struct ElectricTest : story_test::StoryScene {
    game::Electric* panel = nullptr;
    engine::GameObject* door = nullptr;
    engine::GameObject* lever = nullptr;
    engine::GameObject* screamer = nullptr;
    float leverStart = 145;

    void SetUp() override { make(); }
    // Separate from SetUp so that a derived fixture can change leverStart first, since the build
    // reads it.
    void make() {
        build([&](engine::Scene& s) {
            auto& o = s.createObject("Panel");
            door = &s.createObject("leverDoor", &o.transform());
            door->transform().setEulerAngles({90, 0, 0});
            lever = &s.createObject("lever", &o.transform());
            lever->transform().setEulerAngles({0, 0, leverStart});
            screamer = &s.createObject("Screamer");
            screamer->setActive(false);
            panel = &o.addComponent<game::Electric>();
            panel->btn = *button;
            panel->player = *player;
            panel->electricScreamer = *screamer;
        });
    }
    // One fixed step (0.02 s) per frame.
    void step(int n = 1) { f.frames(n, 0.02); }
    void openDoor() {
        record->hasCrowbar = true;
        press();
    }
};

TEST_F(ElectricTest, WithoutTheCrowbarTheDoorStaysStuck) {
    press();
    EXPECT_EQ(queued(), kStuck);
    EXPECT_EQ(objectiveLater(), "Find a crowbar");
    press();
    EXPECT_EQ(events(), (std::vector<std::string>{"Electric_shield_no_crowbar", "Electric_shield_no_crowbar"}));
    EXPECT_FALSE(panel->leverDoorOpened);
    EXPECT_TRUE(sameRotation(*door, {90, 0, 0}));
    EXPECT_TRUE(sameRotation(*lever, {0, 0, 145}));
}

TEST_F(ElectricTest, TheCrowbarOpensTheDoorAndTheNextPressWorksTheLever) {
    openDoor();
    EXPECT_TRUE(panel->leverDoorOpened);
    EXPECT_EQ(queued(), (Queued{{"It worked!", 1, -1}}));
    EXPECT_EQ(events(), std::vector<std::string>{"Electric_shield_with_crowbar"});
    press();
    // Still one remark and one event: working the lever adds neither.
    EXPECT_EQ(queued().size(), 1u);
    EXPECT_TRUE(panel->leverTurned);
    EXPECT_TRUE(log.contains("leverTurned"));
    press();
    EXPECT_FALSE(panel->leverTurned);
    EXPECT_EQ(events().size(), 1u);
}

TEST_F(ElectricTest, TheOpenedDoorEasesTowardAQuarterTurnOfRoll) {
    step(5);
    EXPECT_TRUE(sameRotation(*door, {90, 0, 0}));  // closed, it does not move
    openDoor();
    float expected = 0;
    for (int i = 0; i < 3; ++i) {
        step();
        // Each step covers a tenth of what is left to -90, so the roll goes 0, -9, -17.1, -24.39.
        expected += 0.1f * (-90 - expected);
        EXPECT_TRUE(sameRotation(*door, {90, 0, expected})) << "step " << i + 1;
    }
    step(200);
    EXPECT_TRUE(sameRotation(*door, {90, 0, -90}));
}

TEST_F(ElectricTest, TheScreamerStartsOnlyWhileTheLeverPassesTwentyToTwentyFiveOnTheWayDown) {
    openDoor();
    press();
    int startedAt = 0;
    std::vector<float> rolls;
    for (int i = 1; i <= 6; ++i) {
        step();
        rolls.push_back(roll(*lever));
        if (!startedAt && screamer->activeSelf()) startedAt = i;
    }
    // Going down, each step covers 0.8 of what is left to 20: 145, 45, 25, 21, 20.2, 20.04,
    // 20.008.
    EXPECT_NEAR(rolls[0], 45, 1e-3f);
    EXPECT_NEAR(rolls[1], 25, 1e-3f);
    EXPECT_NEAR(rolls[2], 21, 1e-3f);
    EXPECT_NEAR(rolls[5], 20, 0.01f);
    // Step 3 takes the lever from 25 to 21. Accepting 3 or 4 leaves open whether the panel tests
    // the angle before or after moving it.
    EXPECT_TRUE(startedAt == 3 || startedAt == 4) << startedAt;

    // Back up: never on this way, however long it swings.
    screamer->setActive(false);
    press();
    step();
    // Rising is slower, 0.4 of what is left to 145 each step, so the first step reaches 20 + 50 =
    // 70.
    EXPECT_NEAR(roll(*lever), 20 + 0.4f * 125, 0.01f);
    step(100);
    EXPECT_NEAR(roll(*lever), 145, 0.01f);
    EXPECT_FALSE(screamer->activeSelf());

    // With the screamer gone the lever still swings, and nothing else happens.
    engine::destroy(*screamer);
    step();
    press();
    step(20);
    EXPECT_NEAR(roll(*lever), 20, 0.01f);
    press();
    step(40);
    EXPECT_NEAR(roll(*lever), 145, 0.01f);
    EXPECT_EQ(events(), std::vector<std::string>{"Electric_shield_with_crowbar"});
}

struct ElectricLeverBelowRest : ElectricTest {
    void SetUp() override {
        leverStart = 60;
        make();
    }
};

TEST_F(ElectricLeverBelowRest, ALeverPlacedLowRisesToRest) {
    step();
    // Nothing is pressed, yet the lever climbs by the same 0.4 share: 60 + 34 = 94 after one step.
    EXPECT_NEAR(roll(*lever), 60 + 0.4f * 85, 0.01f);
    step(60);
    EXPECT_NEAR(roll(*lever), 145, 0.01f);
    EXPECT_FALSE(screamer->activeSelf());
}

}  // namespace
