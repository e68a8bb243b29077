#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/core/time.hpp"
#include "engine/nav/nav_mesh_source.hpp"
#include "engine/nav/navigation_system.hpp"
#include "engine/physics/box_collider.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/render/mesh.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/event_system.hpp"
#include "game/fpkit/pilot.hpp"
#include "game/shell/settings_prefs.hpp"
#include "scenes/player_rig.hpp"
#include "scenes/ui_kit.hpp"
#include "tests/support/services_fixture.hpp"

namespace {

using engine::Vec3;

// A 20 by 20 room with a wall across its middle, the first-person player south
// of it facing north, and north of it the trigger volume "Goal". Besides: a
// solid "Pillar" with no trigger, a trigger "Far" outside the room, a "Sign" up
// to the player's right, a "Lamp" straight overhead and a button "Go".
struct PilotRoom : ::testing::Test {
    testing_support::GameFixture f;
    engine::EventSystem* events = nullptr;
    scenes::PlayerRig rig;
    engine::GameObject* go = nullptr;
    int clicks = 0;
    game::Pilot pilot;

    static engine::GameObject& box(engine::Scene& s, const char* name, Vec3 at, Vec3 size, bool trigger) {
        auto& o = s.createObject(name);
        o.transform().setPosition(at);
        auto& c = o.addComponent<engine::BoxCollider>();
        c.setSize(size);
        c.setTrigger(trigger);
        return o;
    }

    void build(bool withNavMesh) {
        engine::PhysicsWorld::install(*f.engine);
        engine::NavigationSystem::install(*f.engine);
        events = &engine::EventSystem::install(*f.engine);
        f.scene(0, [&, withNavMesh](engine::Scene& s) {
            auto& floor = box(s, "Floor", {0, -0.5f, 0}, {20, 1, 20}, false);
            auto& wall = box(s, "Wall", {-2, 1.5f, 0}, {12, 3, 0.4f}, false);
            if (withNavMesh) {
                floor.addComponent<engine::NavMeshSource>().setBox({20, 1, 20});
                wall.addComponent<engine::NavMeshSource>().setBox({12, 3, 0.4f}, {0, 0, 0}, false);
            }
            box(s, "Goal", {-3, 1, 5}, {2, 2, 2}, true);
            box(s, "Pillar", {6, 1, -6}, {1, 2, 1}, false);
            box(s, "Far", {0, 1, 40}, {2, 2, 2}, true);
            auto& sign = s.createObject("Sign");
            sign.transform().setPosition({6, 4, -2});
            sign.addComponent<engine::MeshRenderer>().mesh = engine::Mesh::box();
            s.createObject("Lamp").transform().setPosition({-3, 9, -6});
            rig = scenes::buildPlayerRig(s, {-3, 1, -6}, 3);
            go = &scenes::button(*rig.canvas, "Go", {{0.5f, 0.5f}, {0, 0}, {200, 200}}, "GO", [this] { ++clicks; })
                      .gameObject();
            go->setActive(false);
        });
        f.frames(2);
    }

    // Steps the pilot before each frame, as a bot does, until it is over; at most `seconds`.
    game::PilotResult fly(double seconds = 30) {
        game::PilotResult r = game::PilotResult::running();
        for (int i = 0; i < static_cast<int>(seconds * 60) && r.isRunning(); ++i) {
            r = pilot.step(*f.engine, *events);
            f.frame();
        }
        return r;
    }

    Vec3 body() const { return rig.body->transform().position(); }
    // Degrees between the view's centre and the point.
    float offCentre(Vec3 point) const {
        const Vec3 to = glm::normalize(point - rig.camera->transform().position());
        return glm::degrees(std::acos(std::clamp(glm::dot(to, rig.camera->transform().forward()), -1.0f, 1.0f)));
    }
};

TEST_F(PilotRoom, WalksRoundTheWallIntoTheTriggerAndLetsGo) {
    build(true);
    pilot.walkTo("Goal", 20);
    const game::PilotResult r = fly();
    ASSERT_TRUE(r.isDone()) << r.reason;
    // Inside the 2 by 2 volume, or touching it with the body's width.
    EXPECT_LT(std::abs(body().x + 3), 1.45f);
    EXPECT_LT(std::abs(body().z - 5), 1.45f);
    // The stick is let go, so the body stays where it arrived.
    const Vec3 arrived = body();
    f.seconds(1);
    EXPECT_LT(glm::distance(body(), arrived), 0.05f);
    // The body was never moved but by walking: it kept its height on the floor.
    EXPECT_NEAR(body().y, 1, 0.1f);
}

TEST_F(PilotRoom, AWalkThatCannotBeDoneSaysWhy) {
    struct Case {
        const char* target;
        double seconds;
        std::function<void(PilotRoom&)> before;
        const char* reason;  // the line starts with it
    };
    const Case cases[] = {
        {"Nowhere", 20, nullptr, "walk-to Nowhere: no such object"},
        {"Pillar", 20, nullptr, "walk-to Pillar: it has no trigger volume"},
        {"Far", 20, nullptr, "walk-to Far: no path to Far"},
        {"Goal", 1, nullptr, "walk-to Goal: time limit of 1 s reached, "},
        {"Goal", 20, [](PilotRoom& t) { t.rig.controller->moveJoystick = nullptr; },
         "walk-to Goal: the player has no move joystick"},
    };
    build(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        if (c.before) c.before(*this);
        const Vec3 from = body();
        pilot.walkTo(c.target, c.seconds);
        const game::PilotResult r = fly();
        ASSERT_TRUE(r.isFailed());
        EXPECT_EQ(r.reason.rfind(c.reason, 0), 0u) << r.reason;
        if (c.seconds > 1) {
            EXPECT_LT(glm::distance(body(), from), 0.05f);  // refused before a step
        }
        EXPECT_EQ(f.engine->input().heldAxes(), (std::pair<float, float>{0, 0}));
    }
}

TEST_F(PilotRoom, TheTimeLimitSaysHowFarIsLeft) {
    build(true);
    pilot.walkTo("Goal", 1);
    const game::PilotResult r = fly();
    ASSERT_TRUE(r.isFailed());
    const std::string left = r.reason.substr(r.reason.find("reached, ") + 9);
    EXPECT_NEAR(std::stof(left), glm::distance(body(), Vec3(-3, 1, 5)), 0.1f);
    EXPECT_NE(left.find(" m left"), std::string::npos) << r.reason;
}

TEST_F(PilotRoom, WithoutANavMeshTheWalkSaysSo) {
    build(false);
    pilot.walkTo("Goal");
    const game::PilotResult r = fly();
    EXPECT_EQ(r.reason, "walk-to Goal: no navmesh in the scene");
}

TEST_F(PilotRoom, FaceTurnsTheViewByLookDragsUntilTheObjectIsCentred) {
    build(true);
    for (const char* target : {"Sign", "Pillar", "Goal"}) {
        SCOPED_TRACE(target);
        pilot.face(target);
        const game::PilotResult r = fly(10);
        ASSERT_TRUE(r.isDone()) << r.reason;
        f.frames(2);  // the last drag reaches the view at the next physics step
        const Vec3 centre = f.current().find(target)->transform().position();
        EXPECT_LT(offCentre(centre), game::Pilot::kFaceToleranceDegrees + 0.5f);
    }
    // Straight up is past the tilt's limit: it never gets there.
    pilot.face("Lamp", 2);
    const game::PilotResult r = fly(5);
    ASSERT_TRUE(r.isFailed());
    EXPECT_EQ(r.reason.rfind("face Lamp: time limit of 2 s reached", 0), 0u) << r.reason;
}

// The drags a player would make with their own look settings.
TEST_F(PilotRoom, FaceSettlesWhateverTheLookSettings) {
    struct Case {
        const char* sensitivity;
        const char* invert;
    };
    for (const Case& c : {Case{"0.25", "off"}, Case{"4", "off"}, Case{"1", "on"}, Case{"4", "on"}}) {
        SCOPED_TRACE(std::string("sensitivity ") + c.sensitivity + ", invert " + c.invert);
        build(true);
        for (const auto& [name, text] : {std::pair{"look_sensitivity", c.sensitivity}, std::pair{"invert_look", c.invert}}) {
            const auto* setting = game::SettingsPrefs::find(name);
            ASSERT_NE(setting, nullptr);
            const auto v = game::SettingsPrefs::parse(*setting, text);
            ASSERT_TRUE(v && game::SettingsPrefs::setValue(*setting, *v));
        }
        for (const char* target : {"Sign", "Pillar"}) {
            pilot.face(target);
            const game::PilotResult r = fly(10);
            ASSERT_TRUE(r.isDone()) << target << ": " << r.reason;
        }
    }
}

TEST_F(PilotRoom, FaceWorksOnlyThroughTheLookArea) {
    build(true);
    f.current().find("LookArea")->setActive(false);
    pilot.face("Sign", 1);
    const game::PilotResult r = fly(3);
    EXPECT_TRUE(r.isFailed());
    EXPECT_GT(offCentre(Vec3(6, 4, -2)), 20);
}

TEST_F(PilotRoom, PressWaitsForTheButtonAndTapsItOnce) {
    build(true);
    pilot.press("Go", 2);
    EXPECT_TRUE(fly(0.5).isRunning());
    go->setActive(true);
    EXPECT_TRUE(fly().isDone());
    f.frames(2);
    EXPECT_EQ(clicks, 1);

    go->setActive(false);
    pilot.press("Go", 1);
    game::PilotResult r = fly();
    EXPECT_EQ(r.reason.rfind("press Go: time limit of 1 s reached", 0), 0u) << r.reason;
    pilot.press("Stop");
    r = fly();
    EXPECT_EQ(r.reason, "press Stop: no such object");
    EXPECT_EQ(clicks, 1);
}

}  // namespace
