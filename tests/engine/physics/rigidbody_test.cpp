/*
 * Drops, pushes and collides bodies in small scenes and compares the result with hand-computed
 * values. Most tests build a scene, run it for some seconds, frames or single steps, and then read
 * the body's pose and velocity or the lines a ReportLog gathered. The arithmetic rests on the
 * fixed step of 0.02 s, 50 to a second, and on velocity being updated before position. Where a
 * force or a drag is measured, gravity is off so that nothing else moves the body.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "tests/engine/physics/physics_fixture.hpp"

namespace physics_test {
namespace {

using engine::ForceMode;
using engine::Rigidbody;

class RigidbodyTest : public PhysicsTest {};

TEST_F(RigidbodyTest, FreeFallFollowsGravityOneStepPerFixedStep) {
    Rigidbody* rb = nullptr;
    build([&](engine::Scene& s) { rb = &ball(s, "Ball", Vec3(0, 100, 0)); });
    seconds(1);  // 50 steps of 0.02 s
    // Bullet integrates velocity first, then position: after n steps the drop
    // is g dt² n (n + 1) / 2.
    const float g = 9.81f, dt = 0.02f, n = 50;
    // The speed is 9.81 after one second. The drop is 9.81 * 0.0004 * 1275, about 5.003, not the
    // 4.905 of the continuous formula, so the tolerance also checks the order of integration and
    // the number of steps.
    EXPECT_NEAR(rb->velocity().y, -g * dt * n, 1e-3f);
    EXPECT_NEAR(rb->position().y, 100 - g * dt * dt * n * (n + 1) / 2, 1e-3f);
}

TEST_F(RigidbodyTest, ComesToRestOnTheFloor) {
    Rigidbody* rb = nullptr;
    build([&](engine::Scene& s) {
        floor(s);
        rb = &ball(s, "Ball", Vec3(0, 4, 0));
    });
    seconds(4);
    // The floor's top is at 0, so a ball of radius 0.5 rests with its centre at 0.5; the tolerance
    // allows for slight sinking or a gap at the contact.
    EXPECT_NEAR(rb->position().y, 0.5f, 0.02f);
    EXPECT_NEAR(glm::length(rb->velocity()), 0, 0.05f);
}

TEST_F(RigidbodyTest, GravityCanBeChangedAndSwitchedOffPerBody) {
    Rigidbody* falling = nullptr;
    Rigidbody* floating = nullptr;
    build([&](engine::Scene& s) {
        falling = &ball(s, "Falling", Vec3(0, 10, 0));
        floating = &ball(s, "Floating", Vec3(5, 10, 0));
        floating->setUseGravity(false);
    });
    // Gravity turned sideways adds 2 to x in one second and leaves y at 10, which shows that no
    // downward pull remains. The floating body must not move at all, so its position is compared
    // exactly.
    engine::Physics::setGravity(Vec3(2, 0, 0));
    seconds(1);
    EXPECT_NEAR(falling->velocity().x, 2.0f, 1e-3f);
    EXPECT_NEAR(falling->position().y, 10, 1e-4f);
    EXPECT_EQ(floating->position(), Vec3(5, 10, 0));
}

TEST_F(RigidbodyTest, EachForceModeChangesVelocityAsDocumented) {
    struct Case {
        ForceMode mode;
        float expected;  // velocity after one step of (10, 0, 0) on a 2 kg body
    };
    // Mass counts for Force and Impulse, the step length for Force and Acceleration. With 10 on 2
    // kg the four give 0.1, 0.2, 5 and 10.
    for (const Case& c : {Case{ForceMode::Force, 10.0f / 2 * 0.02f}, Case{ForceMode::Acceleration, 10.0f * 0.02f},
                          Case{ForceMode::Impulse, 10.0f / 2}, Case{ForceMode::VelocityChange, 10.0f}}) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        Rigidbody* rb = nullptr;
        build([&](engine::Scene& s) {
            rb = &ball(s, "Ball", Vec3(0, 10, 0));
            rb->setMass(2);
            rb->setUseGravity(false);
        });
        // Has the body in the running world, at rest, before the push; the next step is then the
        // one that applies it.
        step();
        rb->addForce(Vec3(10, 0, 0), c.mode);
        step();
        EXPECT_NEAR(rb->velocity().x, c.expected, 1e-4f);
        // Nothing carries over into the step after.
        step();
        EXPECT_NEAR(rb->velocity().x, c.expected, 1e-4f);
    }
}

TEST_F(RigidbodyTest, DragSlowsByOneOverOnePlusDragTimesStep) {
    Rigidbody* rb = nullptr;
    build([&](engine::Scene& s) {
        rb = &ball(s, "Ball", Vec3(0, 10, 0));
        rb->setUseGravity(false);
        rb->setDrag(2);
        rb->setVelocity(Vec3(10, 0, 0));
    });
    seconds(1);
    // Each step divides the speed by 1 + 2 * 0.02 = 1.04, so 50 steps leave 10 / 7.107, about
    // 1.407. Exponential decay would leave 1.353, far outside the tolerance.
    EXPECT_NEAR(rb->velocity().x, 10 / std::pow(1 + 2 * 0.02f, 50.0f), 1e-3f);
}

TEST_F(RigidbodyTest, AngularDragSlowsSpinTheSameWay) {
    Rigidbody* rb = nullptr;
    build([&](engine::Scene& s) {
        rb = &ball(s, "Ball", Vec3(0, 10, 0));
        rb->setUseGravity(false);
        rb->setAngularDrag(1);
        rb->setAngularVelocity(Vec3(0, 5, 0));
    });
    seconds(1);
    // The divisor is 1.02 a step here, leaving about 1.858 of the 5 radians per second.
    EXPECT_NEAR(rb->angularVelocity().y, 5 / std::pow(1 + 0.02f, 50.0f), 1e-3f);
}

TEST_F(RigidbodyTest, AnImpulseSendsItIntoAWallAndBothSidesHearTheOthersTag) {
    Rigidbody* crate = nullptr;
    ReportLog* onCrate = nullptr;
    ReportLog* onWall = nullptr;
    build([&](engine::Scene& s) {
        floor(s);
        auto& wall = box(s, "Wall", Vec3(6, 1, 0), Vec3(1, 2, 6));
        wall.gameObject().tag = "Wall";
        onWall = &wall.gameObject().addComponent<ReportLog>();
        auto& o = object(s, "Crate", Vec3(0, 0.5f, 0));
        o.tag = "Crate";
        o.addComponent<engine::BoxCollider>();
        crate = &o.addComponent<Rigidbody>();
        onCrate = &o.addComponent<ReportLog>();
    });
    seconds(1);  // settled on the floor
    // Resting for a second gives one report and not one per step: only the start of a contact is
    // heard.
    ASSERT_EQ(onCrate->lines, std::vector<std::string>{"hit:Floor"});
    // Drops the floor's record but keeps the lines, so the count of wall hits below still covers
    // the whole run.
    onCrate->collisions.clear();
    crate->addForce(Vec3(8, 0, 0), ForceMode::Impulse);
    // An impulse of 8 on the default mass of 1 changes the velocity at once, before a step has
    // run.
    EXPECT_GT(crate->velocity().x, 7.9f);
    seconds(3);
    // The wall's face is at 6 - 0.5 = 5.5 and the crate is 0.5 deep on that side, so its centre
    // can get to about 5. The lower limit leaves room for it to bounce back.
    EXPECT_GT(crate->position().x, 4.0f);
    EXPECT_LT(crate->position().x, 5.5f);
    EXPECT_EQ(onCrate->count("hit:Wall"), 1);
    // A static collider without a body hears the hit as well. The wall also touches the floor at y
    // = 0, yet no line tells of it: two static colliders do not report each other.
    EXPECT_EQ(onWall->lines, std::vector<std::string>{"hit:Crate"});

    // Looks the hit up by tag because the crate may meet the floor again on the way. The assertion
    // after it must come before the iterator is dereferenced.
    auto wallHit = std::find_if(onCrate->collisions.begin(), onCrate->collisions.end(),
                                [](const engine::Collision& c) { return c.gameObject()->tag == "Wall"; });
    ASSERT_NE(wallHit, onCrate->collisions.end());
    const engine::Collision& hit = *wallHit;
    EXPECT_EQ(hit.collider->gameObject().name, "Wall");
    EXPECT_EQ(hit.rigidbody, nullptr);
    EXPECT_LT(hit.normal.x, -0.9f);            // the wall pushes back towards -x
    // The velocity is the other side's as seen from the listener: a still wall minus a crate
    // moving towards +x is negative.
    EXPECT_LT(hit.relativeVelocity.x, -1.0f);  // the wall came at the crate
    EXPECT_NEAR(hit.point.x, 5.5f, 0.15f);
}

TEST_F(RigidbodyTest, TheBodyHitHearsTheMoverAsItsRigidbody) {
    Rigidbody* target = nullptr;
    ReportLog* onTarget = nullptr;
    build([&](engine::Scene& s) {
        auto& mover = ball(s, "Mover", Vec3(0, 5, 0));
        mover.gameObject().tag = "Bullet";
        mover.setUseGravity(false);
        mover.setVelocity(Vec3(10, 0, 0));
        target = &ball(s, "Target", Vec3(4, 5, 0));
        target->setUseGravity(false);
        onTarget = &target->gameObject().addComponent<ReportLog>();
    });
    seconds(1);
    ASSERT_EQ(onTarget->lines, std::vector<std::string>{"hit:Bullet"});
    EXPECT_EQ(onTarget->collisions[0].rigidbody->gameObject().name, "Mover");
    // Here the listener stands still and the mover comes at 10 along +x, so the sign is the
    // opposite of the wall's in the test above.
    EXPECT_GT(onTarget->collisions[0].relativeVelocity.x, 9.0f);
    EXPECT_GT(target->velocity().x, 1.0f);
}

// At 3 units a step the pellet goes from x = 0 to 3 to 6, and at neither stop does it touch the
// wall, which spans 4.95 to 5.05. Only a sweep between the two positions can notice it, so the
// discrete case is expected to come out on the far side.
TEST_F(RigidbodyTest, ContinuousCollisionStopsAFastSmallBodyAtAThinWall) {
    struct Case {
        bool continuous;
        bool passesThrough;
    };
    for (const Case& c : {Case{true, false}, Case{false, true}}) {
        SCOPED_TRACE(c.continuous);
        Rigidbody* rb = nullptr;
        build([&](engine::Scene& s) {
            box(s, "Wall", Vec3(5, 5, 0), Vec3(0.1f, 4, 4));
            rb = &ball(s, "Pellet", Vec3(0, 5, 0), 0.05f);
            rb->setUseGravity(false);
            rb->setContinuousCollision(c.continuous);
            rb->setVelocity(Vec3(150, 0, 0));  // 3 units a step
        });
        seconds(0.5);
        EXPECT_EQ(rb->position().x > 5, c.passesThrough) << rb->position().x;
    }
}

// Game code driving a kinematic body: rises at `speed` while `rising`.
class Lift : public engine::Component {
public:
    float speed = 2;
    bool rising = false;
    // Moves the transform and leaves the body to follow. The move belongs in the fixed update so
    // that each step shifts the lift by 2 * 0.02 = 0.04, which the body can turn into a velocity
    // for whatever rests on it.
    void fixedUpdate() override {
        if (rising) transform().translate(Vec3(0, speed * static_cast<float>(engine::Time::deltaTime()), 0));
    }
};

TEST_F(RigidbodyTest, AKinematicBodyIgnoresForcesAndGravityButCarriesOthers) {
    Rigidbody* lift = nullptr;
    Rigidbody* crate = nullptr;
    build([&](engine::Scene& s) {
        auto& l = object(s, "Lift", Vec3(0, 0, 0));
        l.addComponent<engine::BoxCollider>().setSize(Vec3(4, 0.5f, 4));
        l.addComponent<Lift>();
        lift = &l.addComponent<Rigidbody>();
        lift->setKinematic(true);
        auto& c = object(s, "Crate", Vec3(0, 0.76f, 0));
        c.addComponent<engine::BoxCollider>();
        crate = &c.addComponent<Rigidbody>();
    });
    // A kinematic body takes no impulse, and the check below wants its position exactly unchanged
    // after half a second of gravity as well.
    lift->addForce(Vec3(0, 100, 0), ForceMode::Impulse);
    seconds(0.5);
    EXPECT_EQ(lift->position(), Vec3(0));
    // The lift's top is at 0.25 and the crate's half height is 0.5, so it settles at 0.75, having
    // started 0.01 above that.
    EXPECT_NEAR(crate->position().y, 0.75f, 0.02f);

    lift->gameObject().getComponent<Lift>()->rising = true;
    seconds(1);
    lift->gameObject().getComponent<Lift>()->rising = false;
    EXPECT_NEAR(lift->position().y, 2, 1e-3f);
    // Read right after the last rising step; a later step with the lift at rest would no longer
    // show the 2.
    EXPECT_NEAR(lift->velocity().y, 2, 1e-3f);  // what it pushes others with
    EXPECT_NEAR(crate->position().y, 2.75f, 0.05f);
    // A second after the stop the crate must still sit 0.75 above the lift's centre, so it was
    // neither thrown off nor left sunk in.
    seconds(1);
    EXPECT_NEAR(crate->position().y, 2.75f, 0.02f);
}

TEST_F(RigidbodyTest, ATransformSetByGameCodeTeleportsTheBodyKeepingItsVelocity) {
    Rigidbody* rb = nullptr;
    build([&](engine::Scene& s) {
        rb = &ball(s, "Ball", Vec3(0, 10, 0));
        rb->setUseGravity(false);
        rb->setVelocity(Vec3(1, 0, 0));
    });
    frames(10);
    // Overwrites the pose that ten frames of drifting had reached. The next step starts from the
    // new place and adds 1 * 0.02 from the kept velocity, giving -19.98.
    rb->transform().setPosition(Vec3(-20, 3, 0));
    step();
    EXPECT_NEAR(rb->position().x, -20 + 0.02f, 1e-4f);
    EXPECT_NEAR(rb->position().y, 3, 1e-4f);
    rb->setPosition(Vec3(7, 7, 7));
    // At once, for queries too.
    engine::RaycastHit hit;
    // No step or sync comes between setPosition on the body and this ray, so the body must already
    // be in its new place for queries.
    ASSERT_TRUE(engine::Physics::raycast(Vec3(7, 7, 0), Vec3(0, 0, 1), hit));
    EXPECT_EQ(hit.rigidbody, rb);
}

TEST_F(RigidbodyTest, TimeScaleZeroFreezesBodies) {
    Rigidbody* rb = nullptr;
    build([&](engine::Scene& s) { rb = &ball(s, "Ball", Vec3(0, 10, 0)); });
    frames(10);
    const Vec3 frozenAt = rb->position();
    const Vec3 frozenVelocity = rb->velocity();
    engine::Time::setTimeScale(0);
    // With time scaled to zero frames still pass but no motion may build up, hence the exact
    // comparison. The ball must then fall on from where it was.
    frames(60);
    EXPECT_EQ(rb->position(), frozenAt);
    EXPECT_EQ(rb->velocity(), frozenVelocity);
    engine::Time::setTimeScale(1);
    frames(10);
    EXPECT_LT(rb->position().y, frozenAt.y);
}

TEST_F(RigidbodyTest, ABodyTurnsAboutTheCentreOfItsColliders) {
    // The object's origin is off to one side of its only collider, as with a
    // prop modelled with its pivot at a corner: spinning, the box must stay put.
    engine::BoxCollider* hull = nullptr;
    build([&](engine::Scene& s) {
        auto& o = object(s, "Prop", Vec3(0, 5, 0));
        hull = &o.addComponent<engine::BoxCollider>();
        hull->setCenter(Vec3(2, 0, 0));
        auto& rb = o.addComponent<Rigidbody>();
        rb.setUseGravity(false);
        // Keeps the spin at 3 radians per second, so the prop turns about 3 radians in the second.
        rb.setAngularDrag(0);
        rb.setAngularVelocity(Vec3(0, 3, 0));
    });
    const Vec3 before = hull->transform().transformPoint(hull->center());
    seconds(1);
    // Turning about the object's origin would carry the box's centre, 2 units out, almost 4 units
    // away. The origin itself may move, since it circles the box.
    EXPECT_NEAR(glm::length(hull->transform().transformPoint(hull->center()) - before), 0, 0.01f);
    // This is the y component of a quaternion, about sin(1.5) for a turn of 3 radians, and not an
    // angle.
    EXPECT_GT(std::fabs(hull->transform().rotation().y), 0.1f);  // and it did turn
}

TEST_F(RigidbodyTest, ChildCollidersMakeOneBodyThatRestsOnAllOfThem) {
    Rigidbody* rb = nullptr;
    ReportLog* onFloor = nullptr;
    build([&](engine::Scene& s) {
        onFloor = &floor(s).gameObject().addComponent<ReportLog>();
        // The legs' bottoms start at 1.5 - 0.5 = 1, so the bench falls 1 unit and its root ends at
        // y = 1.
        auto& root = object(s, "Bench", Vec3(0, 2, 0));
        root.tag = "Furniture";
        rb = &root.addComponent<Rigidbody>();
        for (float x : {-1.5f, 1.5f}) {
            auto& leg = object(s, x < 0 ? "LeftLeg" : "RightLeg", Vec3(x, 1.5f, 0), &root.transform());
            leg.addComponent<engine::BoxCollider>().setSize(Vec3(0.4f, 1, 1));
        }
    });
    seconds(4);
    // Standing on both legs: level, the legs' bottoms on the floor.
    EXPECT_NEAR(rb->position().y, 1.0f, 0.05f);
    // A w this close to 1 means a total turn of less than about 5 degrees. The absolute value is
    // taken because a quaternion and its negative are the same rotation.
    EXPECT_GT(std::fabs(rb->rotation().w), 0.999f);
    // The floor met each leg once, and heard of them as the bench's.
    std::vector<std::string> legs;
    for (const engine::Collision& c : onFloor->collisions) {
        legs.push_back(c.collider->gameObject().name);
        EXPECT_EQ(c.rigidbody, rb);
        EXPECT_EQ(c.gameObject()->tag, "Furniture");
    }
    // Which leg lands first is left open, so the names are sorted; a second report from either leg
    // would still make the lists differ.
    std::sort(legs.begin(), legs.end());
    EXPECT_EQ(legs, (std::vector<std::string>{"LeftLeg", "RightLeg"}));
}

// A body asleep on geometry that goes away or moves must notice.
TEST_F(RigidbodyTest, ASleepingBodyWakesWhenWhatItRestsOnGoesOrMoves) {
    struct Case {
        const char* what;
        std::function<void(engine::BoxCollider&)> change;
    };
    for (const Case& c : {Case{"shelf removed", [](engine::BoxCollider& b) { b.gameObject().setActive(false); }},
                          Case{"shelf moved", [](engine::BoxCollider& b) { b.transform().translate(Vec3(0, 0, 20)); }},
                          Case{"shelf shrunk", [](engine::BoxCollider& b) { b.setSize(Vec3(0.2f, 1, 0.2f)); }}}) {
        SCOPED_TRACE(c.what);
        Rigidbody* rb = nullptr;
        engine::BoxCollider* shelf = nullptr;
        build([&](engine::Scene& s) {
            shelf = &box(s, "Shelf", Vec3(0, 2.5f, 0), Vec3(4, 1, 4));
            // Stands off centre, over x 0.5 to 1.5, so that the shrunk shelf, reaching only to
            // 0.1, no longer lies under it.
            object(s, "Crate", Vec3(1, 3.5f, 0)).addComponent<engine::BoxCollider>();
            rb = &scene().find("Crate")->addComponent<Rigidbody>();
        });
        seconds(4);
        // Without this the test could pass for the wrong reason, since a body still awake would
        // fall anyway.
        ASSERT_TRUE(rb->isSleeping());
        c.change(*shelf);
        seconds(1);
        // There is no floor, so a crate that wakes falls about 5 units from 3.5 in the second; one
        // still asleep would stay at 3.5.
        EXPECT_LT(rb->position().y, 2.0f);
    }
}

TEST_F(RigidbodyTest, RemovingTheRigidbodyLeavesItsCollidersAsStaticGeometry) {
    Rigidbody* rb = nullptr;
    engine::SphereCollider* shape = nullptr;
    build([&](engine::Scene& s) {
        rb = &ball(s, "Ball", Vec3(0, 10, 0));
        shape = rb->gameObject().getComponent<engine::SphereCollider>();
    });
    frames(10);
    EXPECT_EQ(shape->attachedRigidbody(), rb);
    engine::destroy(*rb);
    // The destroy takes effect at the end of this frame; until then the shape still belongs to the
    // body.
    frames(1);
    EXPECT_EQ(shape->attachedRigidbody(), nullptr);
    const Vec3 at = shape->transform().position();
    frames(30);
    // A shape left without a body must stop falling, and the ray after it shows that it is still
    // part of the world.
    EXPECT_EQ(shape->transform().position(), at);
    EXPECT_TRUE(engine::Physics::raycast(at + Vec3(0, 0, -5), Vec3(0, 0, 1)));
}

TEST_F(RigidbodyTest, NonFiniteInputIsIgnoredWithOneLineEach) {
    Rigidbody* rb = nullptr;
    build([&](engine::Scene& s) {
        rb = &ball(s, "Ball", Vec3(0, 10, 0));
        rb->setUseGravity(false);
    });
    frames(2);
    // Drops whatever the build and the first frames logged, so the four lines counted below come
    // from the four calls.
    debugLines.clear();
    const float nan = std::nanf("");
    rb->addForce(Vec3(nan, 0, 0), ForceMode::Impulse);
    rb->setVelocity(Vec3(0, nan, 0));
    rb->addTorque(Vec3(0, 0, INFINITY));
    // A finite value that is refused too, as a mass cannot be negative; the default of 1 stays.
    rb->setMass(-1);
    EXPECT_EQ(debugLines.size(), 4u);
    seconds(1);
    // Exact comparisons: if a NaN had got in, position and velocity would not equal anything.
    EXPECT_EQ(rb->position(), Vec3(0, 10, 0));
    EXPECT_EQ(rb->velocity(), Vec3(0));
    EXPECT_EQ(rb->mass(), 1.0f);
}

TEST_F(RigidbodyTest, ATransformSetToNaNGoesBackToTheLastPose) {
    Rigidbody* rb = nullptr;
    build([&](engine::Scene& s) {
        rb = &ball(s, "Ball", Vec3(0, 10, 0));
        rb->setUseGravity(false);
    });
    frames(2);
    debugLines.clear();
    rb->transform().setPosition(Vec3(std::nanf(""), 0, 0));
    frames(5);
    EXPECT_EQ(rb->position(), Vec3(0, 10, 0));
    // One line over five frames shows that the transform itself was put back; a NaN left there
    // would be met again in later steps.
    EXPECT_EQ(debugLines.size(), 1u);
}

}  // namespace
}  // namespace physics_test

namespace physics_test {
namespace {

// The world keeps the records of what leaves it for what comes next: a body
// made after another has gone must behave as if it were the first.
TEST_F(RigidbodyTest, ABodyMadeAfterAnotherLeftKeepsNothingOfIt) {
    build([&](engine::Scene& s) {
        floor(s, -50);
        // Each setting here differs from a new body's, and the child adds a second shape, so
        // anything left behind would show in the checks on the next body.
        Rigidbody& gone = ball(s, "Gone", Vec3(0, 5, 0));
        gone.setMass(5);
        gone.setUseGravity(false);
        gone.setContinuousCollision(true);
        gone.setDrag(3);
        object(s, "Part", Vec3(1, 5, 0), &gone.transform()).addComponent<engine::SphereCollider>().setRadius(0.3f);
        gone.gameObject().addComponent<ReportLog>();
    });
    step();
    Rigidbody& gone = *scene().find("Gone")->getComponent<Rigidbody>();
    // Gives the body speed and spin before it goes, so that leftover motion would show as well.
    gone.setVelocity(Vec3(5, 0, 0));
    gone.setAngularVelocity(Vec3(0, 3, 0));
    frames(10);
    engine::destroy(gone.gameObject());
    // Lets the destroy finish before the next object is made; otherwise both bodies would be in
    // the world together.
    frame();

    // Made whole before it joins the world, as a template's objects are.
    engine::GameObject& o = scene().createObject("Next");
    o.setActive(false);
    o.transform().setPosition(Vec3(0, 5, 0));
    o.addComponent<engine::BoxCollider>().setSize(Vec3(2, 2, 2));
    Rigidbody& next = o.addComponent<Rigidbody>();
    auto& heard = o.addComponent<ReportLog>();
    o.setActive(true);
    for (int i = 0; i < 50; ++i) step();
    // Free fall of 50 steps from rest, as any new body (the free-fall test).
    const float g = 9.81f, dt = 0.02f, n = 50;
    EXPECT_NEAR(next.velocity().x, 0, 1e-5f);
    // The values of the free-fall test from a start at 5: leftover drag or switched-off gravity
    // would change the speed, and leftover motion would show in x or in the spin.
    EXPECT_NEAR(next.velocity().y, -g * dt * n, 1e-3f);
    EXPECT_NEAR(glm::length(next.angularVelocity()), 0, 1e-5f);
    EXPECT_NEAR(next.position().y, 5 - g * dt * dt * n * (n + 1) / 2, 1e-3f);
    EXPECT_NEAR(next.position().x, 0, 1e-5f);
    EXPECT_FALSE(next.isKinematic());
    // Its own box, not the ball or the part before it: a ray from above meets its top.
    engine::RaycastHit hit;
    // At 0.8 to the side the ray passes the old ball, of radius 0.5, but meets the new box, whose
    // half size is 1. The old part would be met only about 0.22 above the centre, not at 1.
    ASSERT_TRUE(engine::Physics::raycast(next.position() + Vec3(0.8f, 10, 0), Vec3(0, -1, 0), hit));
    EXPECT_NEAR(hit.point.y, next.position().y + 1, 1e-3f);
    EXPECT_EQ(hit.transform, &o.transform());
    // The body falls from 5 to about 0 with the floor at -50, so a line here could only come from
    // something left behind.
    EXPECT_TRUE(heard.lines.empty());
}

}  // namespace
}  // namespace physics_test
