/*
 * Drives a CharacterController through small built scenes and checks where it ends up: at rest,
 * against walls, corners, steps and ramps, over an edge, on a lift, into a loose crate, and
 * switched off. Each test follows the same path: a build callback places the geometry and stores
 * the character in the shared cc pointer, a Walker velocity usually supplies the motion, simulated
 * time passes, and the feet position is compared with numbers worked out from the layout. Nothing
 * may read cc before build has run, and tests that loop over cases build again and replace cc on
 * each pass.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

#include "tests/engine/physics/physics_fixture.hpp"

namespace physics_test {
namespace {

using engine::CharacterController;
using engine::CollisionFlags;

class CharacterControllerTest : public PhysicsTest {
protected:
    // Set inside each build callback and not owned here. The helpers below dereference it without
    // a check, so they are usable only once a scene has been built.
    CharacterController* cc = nullptr;
    Walker* walker() { return cc->gameObject().getComponent<Walker>(); }
    Vec3 feet() { return cc->transform().position(); }
    bool touched(CollisionFlags f) {
        for (CollisionFlags seen : walker()->flags)
            if (any(seen & f)) return true;
        return false;
    }
};

TEST_F(CharacterControllerTest, StandsOnTheFloorWithoutSinkingOrBobbing) {
    build([&](engine::Scene& s) {
        floor(s);
        cc = &player(s, Vec3(0, 1.5f, 0));
    });
    seconds(1.5);
    // Fatal on purpose: the height sampled next means nothing if the character is still falling.
    ASSERT_TRUE(cc->isGrounded());
    const float settled = feet().y;
    // It rests on its skin: above the floor, never in it.
    EXPECT_GE(settled, 0.0f);
    EXPECT_LE(settled, cc->skinWidth() + 0.01f);
    seconds(2);
    // Compared with the earlier sample rather than with zero, so a slow sink or creep over two
    // seconds shows up even inside the skin tolerance.
    EXPECT_NEAR(feet().y, settled, 1e-4f);
    EXPECT_TRUE(cc->isGrounded());
}

TEST_F(CharacterControllerTest, WalksUntilAWallStopsIt) {
    build([&](engine::Scene& s) {
        floor(s);
        box(s, "Wall", Vec3(5, 1.5f, 0), Vec3(0.2f, 3, 10));
        cc = &player(s, Vec3(0, 0.05f, 0));
        cc->gameObject().getComponent<Walker>()->velocity = Vec3(3, 0, 0);
    });
    // Unhindered, 3 units/s for 3 s would cover 9 units, well past the wall at 5, so the character
    // has certainly reached it.
    seconds(3);
    // The wall is 0.2 thick and centred on x = 5, so its near face is at 4.9.
    const float face = 5 - 0.1f;
    EXPECT_LT(feet().x + cc->radius(), face);
    EXPECT_NEAR(feet().x, face - cc->radius() - cc->skinWidth(), 0.02f);
    EXPECT_TRUE(any(cc->collisionFlags() & CollisionFlags::Sides));
    // The walker still asks for 3 units/s here; the controller reports the motion achieved, which
    // is nil against the wall.
    EXPECT_NEAR(cc->velocity().x, 0, 1e-3f);
    EXPECT_TRUE(cc->isGrounded());
}

TEST_F(CharacterControllerTest, VelocityIsTheDistanceCoveredOverTheFrame) {
    build([&](engine::Scene& s) {
        floor(s);
        cc = &player(s, Vec3(0, 0.05f, 0));
        cc->gameObject().getComponent<Walker>()->velocity = Vec3(0, 0, 3);
    });
    seconds(1);
    EXPECT_NEAR(cc->velocity().z, 3, 1e-3f);
    EXPECT_NEAR(cc->velocity().y, 0, 1e-3f);
}

// However fast it comes, a thin wall holds: one frame at walking speed, and
// one single enormous move.
TEST_F(CharacterControllerTest, DoesNotTunnelThroughAThinWall) {
    struct Case {
        const char* what;
        Vec3 velocity;
        // Zero means the case has no single move and relies on the walker's velocity alone.
        Vec3 singleMove;
    };
    for (const Case& c :
         {Case{"10 units/s", Vec3(10, 0, 0), Vec3(0)}, Case{"one 50-unit move", Vec3(0), Vec3(50, 0, 0)}}) {
        SCOPED_TRACE(c.what);
        build([&](engine::Scene& s) {
            floor(s);
            box(s, "Wall", Vec3(3, 1.5f, 0), Vec3(0.2f, 3, 10));
            cc = &player(s, Vec3(0, 0.05f, 0));
            cc->gameObject().getComponent<Walker>()->velocity = c.velocity;
        });
        frames(5);
        if (c.singleMove != Vec3(0)) cc->move(c.singleMove);
        seconds(2);
        // The wall fills x = 2.9 to 3.1. The upper bound catches a character that got through or
        // into it, the lower one a character that stopped short or was thrown back.
        EXPECT_LT(feet().x + cc->radius(), 3 - 0.1f);
        EXPECT_GT(feet().x, 2.0f);
    }
}

TEST_F(CharacterControllerTest, SlidesAlongAWallItWalksIntoAtAnAngle) {
    build([&](engine::Scene& s) {
        floor(s);
        // 40 units long in z, so the character, which covers under 6 units along it, cannot slip
        // round the end.
        box(s, "Wall", Vec3(2, 1.5f, 0), Vec3(0.2f, 3, 40));
        cc = &player(s, Vec3(0, 0.05f, 0));
        cc->gameObject().getComponent<Walker>()->velocity = glm::normalize(Vec3(1, 0, 1)) * 4.0f;
    });
    seconds(2);
    EXPECT_LT(feet().x + cc->radius(), 2 - 0.1f);
    // Held back only by the wall, it keeps the part of its motion along it.
    const float along = 4.0f * std::sqrt(0.5f) * 2.0f;
    EXPECT_NEAR(feet().z, along, 0.1f);
}

// Pushed into what it cannot pass it stays put, frame after frame: a square
// corner, a sharp one, and a slope too steep to walk.
TEST_F(CharacterControllerTest, PushingIntoWhatItCannotPassHoldsStill) {
    struct Case {
        const char* what;
        // Adds the obstacle to a scene that already has its floor. It captures the local wall
        // helper by reference, so the cases must not outlive this test body.
        std::function<void(engine::Scene&)> build;
        Vec3 velocity;
    };
    auto wall = [this](engine::Scene& s, const char* name, Vec3 at, float yawDegrees, Vec3 size) {
        auto& c = box(s, name, at, size);
        c.transform().setRotation(glm::angleAxis(glm::radians(yawDegrees), Vec3(0, 1, 0)));
    };
    const std::vector<Case> cases{
        {"square corner",
         [&](engine::Scene& s) {
             wall(s, "A", Vec3(2, 1.5f, 0), 0, Vec3(0.2f, 3, 10));
             wall(s, "B", Vec3(0, 1.5f, 2), 0, Vec3(10, 3, 0.2f));
         },
         Vec3(3, 0, 2.5f)},
        // Two walls meeting at 60 degrees ahead of it, along +x.
        {"sharp corner",
         [&](engine::Scene& s) {
             // Steps back half the wall's length from the corner at x = 3, along the wall's own
             // direction, so that one end lands on the corner. For 30 degrees the offset is about
             // (-4.33, 0, 2.5); wall B mirrors it in z.
             wall(s, "A", Vec3(3, 1.5f, 0) + glm::angleAxis(glm::radians(30.0f), Vec3(0, 1, 0)) * Vec3(-5, 0, 0), 30,
                  Vec3(10, 3, 0.2f));
             wall(s, "B", Vec3(3, 1.5f, 0) + glm::angleAxis(glm::radians(-30.0f), Vec3(0, 1, 0)) * Vec3(-5, 0, 0), -30,
                  Vec3(10, 3, 0.2f));
         },
         Vec3(3, 0, 0.4f)},
        {"steep slope",
         [&](engine::Scene& s) {
             auto& ramp = box(s, "Ramp", Vec3(0), Vec3(20, 0.5f, 10));
             const float a = glm::radians(60.0f);
             ramp.transform().setRotation(glm::angleAxis(a, Vec3(0, 0, 1)));
             // Puts the slab's lower end at x = 3, just under the floor line: the centre lies half
             // a length, 10, up the slope. At 60 degrees that gives (8, 8.41).
             ramp.transform().setPosition(Vec3(3 + 10 * std::cos(a), 10 * std::sin(a) - 0.25f, 0));
         },
         Vec3(3, 0, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        build([&](engine::Scene& s) {
            floor(s);
            c.build(s);
            cc = &player(s, Vec3(0, 0.05f, 0));
            cc->gameObject().getComponent<Walker>()->velocity = c.velocity;
        });
        seconds(2);
        const Vec3 held = feet();
        EXPECT_GT(held.x, 1.0f);  // it did get there
        float drift = 0;
        // Keeps the largest deviation over 40 single frames, because jitter that happens to return
        // to its start would escape a check of the last frame alone.
        for (int i = 0; i < 40; ++i) {
            frames(1);
            drift = std::max(drift, glm::length(feet() - held));
        }
        EXPECT_LT(drift, 1e-3f);
        // Staying put is not enough for the slope: the character must also be held near floor
        // level, not partway up.
        EXPECT_LT(held.y, 0.2f);
    }
}

TEST_F(CharacterControllerTest, FallsOffALedgeAndLandsBelow) {
    build([&](engine::Scene& s) {
        box(s, "Ledge", Vec3(-8, -0.5f, 0), Vec3(20, 1, 10));  // top at 0, ends at x = 2
        box(s, "Pit", Vec3(0, -5.5f, 0), Vec3(60, 1, 60));     // top at -5
        cc = &player(s, Vec3(0, 0.05f, 0));
        cc->gameObject().getComponent<Walker>()->velocity = Vec3(2, 0, 0);
    });
    // At 2 units/s it is near x = 1 now, still a unit short of the edge.
    seconds(0.5);
    ASSERT_TRUE(cc->isGrounded());
    EXPECT_NEAR(feet().y, 0, 0.1f);
    // Walks off the edge at x = 2 plus its radius.
    seconds(1.5);
    EXPECT_LT(feet().y, -0.5f);
    seconds(2);
    EXPECT_TRUE(cc->isGrounded());
    EXPECT_NEAR(feet().y, -5, 0.1f);
}

TEST_F(CharacterControllerTest, StepsUpLedgesNoHigherThanItsStepOffset) {
    struct Case {
        float ledge;
        bool climbs;
    };
    // The step offset is not read here, so the two heights must lie on either side of the one the
    // character is set up with.
    for (const Case& c : {Case{0.2f, true}, Case{0.6f, false}}) {
        SCOPED_TRACE(c.ledge);
        build([&](engine::Scene& s) {
            floor(s);
            // Centred at half its height, the box stands on y = 0 with its top at exactly c.ledge.
            box(s, "Step", Vec3(6, c.ledge / 2, 0), Vec3(6, c.ledge, 10));  // from x = 3 on
            cc = &player(s, Vec3(0, 0.05f, 0));
            cc->gameObject().getComponent<Walker>()->velocity = Vec3(2, 0, 0);
        });
        seconds(3);
        if (c.climbs) {
            EXPECT_GT(feet().x, 4.0f);
            EXPECT_NEAR(feet().y, c.ledge, 0.1f);
        } else {
            EXPECT_LT(feet().x + cc->radius(), 3.0f);
            EXPECT_NEAR(feet().y, 0, 0.1f);
        }
    }
}

TEST_F(CharacterControllerTest, WalksUpRampsWithinItsSlopeLimitOnly) {
    struct Case {
        float degrees;
        bool climbs;
    };
    // As with the steps, the two angles must bracket the character's slope limit, or one case
    // stops testing it.
    for (const Case& c : {Case{25, true}, Case{60, false}}) {
        SCOPED_TRACE(c.degrees);
        build([&](engine::Scene& s) {
            floor(s);
            // A long slab tilted about z, its lower edge buried near x = 3.
            auto& ramp = box(s, "Ramp", Vec3(0), Vec3(20, 0.5f, 10));
            const float a = glm::radians(c.degrees);
            ramp.transform().setRotation(glm::angleAxis(a, Vec3(0, 0, 1)));
            ramp.transform().setPosition(Vec3(3 + 10 * std::cos(a), 10 * std::sin(a) - 0.25f, 0));
            cc = &player(s, Vec3(0, 0.05f, 0));
            cc->gameObject().getComponent<Walker>()->velocity = Vec3(2, 0, 0);
        });
        seconds(4);
        if (c.climbs)
            EXPECT_GT(feet().y, 1.0f);
        else
            EXPECT_LT(feet().y, 0.35f);
    }
}

TEST_F(CharacterControllerTest, SwitchedOffItCanBePlacedAndStaysWhereItWasPut) {
    build([&](engine::Scene& s) {
        floor(s);
        cc = &player(s, Vec3(0, 0.05f, 0));
    });
    seconds(1);
    cc->setEnabled(false);
    // Off, it is no obstacle: a ray through its capsule passes.
    engine::RaycastHit hit;
    // The ray runs level at height 1 from x = -5 to x = 5, straight through the character's place
    // at x = 0 and clear of the floor.
    EXPECT_FALSE(engine::Physics::raycast(Vec3(-5, 1, 0), Vec3(1, 0, 0), hit, 10));

    cc->transform().setPosition(Vec3(10, 0.05f, -4));
    frames(10);
    cc->setEnabled(true);
    seconds(1);
    EXPECT_NEAR(feet().x, 10, 1e-4f);
    EXPECT_NEAR(feet().z, -4, 1e-4f);
    EXPECT_TRUE(cc->isGrounded());
    // Shows that the collider is back, and at the new place. Fatal, since hit is only worth
    // reading after a hit.
    ASSERT_TRUE(engine::Physics::raycast(Vec3(5, 1, -4), Vec3(1, 0, 0), hit, 10));
    EXPECT_EQ(hit.collider, cc);
}

TEST_F(CharacterControllerTest, MoveWhileSwitchedOffDoesNothingAndSaysSoOnce) {
    build([&](engine::Scene& s) {
        floor(s);
        cc = &player(s, Vec3(0, 0.05f, 0));
        // Leaves the two explicit calls below as the only moves that could write a line.
        cc->gameObject().getComponent<Walker>()->setEnabled(false);
    });
    frames(2);
    cc->setEnabled(false);
    // Cleared after switching off, so that the count covers only what the two moves write.
    debugLines.clear();
    const Vec3 before = feet();
    EXPECT_EQ(cc->move(Vec3(1, 0, 0)), CollisionFlags::None);
    cc->move(Vec3(1, 0, 0));
    EXPECT_EQ(feet(), before);
    EXPECT_EQ(debugLines.size(), 1u);
}

TEST_F(CharacterControllerTest, RidesALiftThatRisesUnderIt) {
    // A lift moved by game code each fixed step, as a kinematic body.
    class Lift : public engine::Component {
    public:
        void fixedUpdate() override {
            // Scaled by the step length, so the lift climbs 1.5 units per simulated second, about
            // 3 over the two seconds of the ride.
            transform().translate(Vec3(0, 1.5f * static_cast<float>(engine::Time::deltaTime()), 0));
        }
    };
    engine::Rigidbody* lift = nullptr;
    build([&](engine::Scene& s) {
        auto& l = object(s, "Lift", Vec3(0, -0.25f, 0));
        l.addComponent<engine::BoxCollider>().setSize(Vec3(4, 0.5f, 4));
        lift = &l.addComponent<engine::Rigidbody>();
        lift->setKinematic(true);
        cc = &player(s, Vec3(0, 0.05f, 0));
    });
    // Lets the character settle on the still lift first; the moving component is added only
    // afterwards. There is no floor, so the lift alone carries it.
    frames(30);
    lift->gameObject().addComponent<Lift>();
    seconds(2);
    const float top = lift->position().y + 0.25f;
    // Guards the checks below: without it, a lift that never rose would pass them too.
    EXPECT_GT(top, 2.5f);
    EXPECT_GE(feet().y, top - 1e-3f);
    EXPECT_LE(feet().y, top + cc->skinWidth() + 0.05f);
}

TEST_F(CharacterControllerTest, PushesDynamicBodiesOutOfItsWay) {
    engine::Rigidbody* crate = nullptr;
    build([&](engine::Scene& s) {
        floor(s);
        auto& o = object(s, "Crate", Vec3(3, 0.5f, 0));
        o.addComponent<engine::BoxCollider>();
        crate = &o.addComponent<engine::Rigidbody>();
        cc = &player(s, Vec3(0, 0.05f, 0));
        cc->gameObject().getComponent<Walker>()->velocity = Vec3(2, 0, 0);
    });
    seconds(3);
    EXPECT_GT(feet().x, 4.0f);
    // The crate started at x = 3, so it must have been shoved at least half a unit ahead, while
    // the character itself got past the crate's old place.
    EXPECT_GT(crate->position().x, 3.5f);
}

}  // namespace
}  // namespace physics_test
