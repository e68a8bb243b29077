/*
 * Checks when a prop counts as within reach of the player, and that a house interior appears for
 * the player but not for another collider. Reach takes two things together: the player's body
 * inside the prop's trigger volume and the prop in the camera's view. The tests move or turn the
 * player directly and then run frames, so that physics and visibility can report the change before
 * it is read. Both props share one action button, which shows and hides with reach and runs the
 * click action wired last.
 */
#include <gtest/gtest.h>

#include "engine/physics/box_collider.hpp"
#include "engine/physics/character_controller.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/mesh.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "engine/render/visibility_system.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/event_system.hpp"
#include "game/fpkit/house_visibility_handler.hpp"
#include "game/fpkit/object_visible_checker.hpp"
#include "game/fpkit/player.hpp"
#include "game/fpkit/player_controller.hpp"
#include "tests/support/engine_fixture.hpp"

namespace {

using engine::Vec3;

// Counts its clicks and reach changes; A and B may share one button.
class Prop : public game::ObjectVisibleChecker {
public:
    engine::Handle<engine::GameObject> btn;
    int clicks = 0;
    std::vector<bool> changes;
    void setup() override {
        // The click action holds a handle instead of a bare pointer, so a click that comes after
        // the prop is destroyed finds null and does nothing.
        engine::Handle<Prop> self(this);
        setBtn(btn.get(), [self] {
            if (auto* p = self.get()) ++p->clicks;
        });
    }
    void OnObjectVisibilityChanged(bool v) override { changes.push_back(v); }
};

// A player (controller + camera looking along +Z) and props with 4-unit trigger volumes.
struct Reach : ::testing::Test {
    testing_support::EngineFixture f;
    engine::GameObject* player = nullptr;
    engine::GameObject* camera = nullptr;
    engine::GameObject* button = nullptr;
    Prop* a = nullptr;
    Prop* b = nullptr;

    // The shared button must exist before this is called, since it is dereferenced here. The mesh
    // gives the prop something to be seen, and the volume reaches 2 units either side of its
    // centre.
    Prop& prop(engine::Scene& s, const char* name, Vec3 at) {
        auto& o = s.createObject(name);
        o.transform().setPosition(at);
        o.addComponent<engine::MeshRenderer>().mesh = engine::Mesh::box();
        auto& t = o.addComponent<engine::BoxCollider>();
        t.setTrigger(true);
        t.setSize({4, 4, 4});
        auto& p = o.addComponent<Prop>();
        p.btn = *button;
        return p;
    }

    void SetUp() override {
        engine::PhysicsWorld::install(*f.engine);
        engine::VisibilitySystem::install(*f.engine);
        f.scene(0, [&](engine::Scene& s) {
            button = &s.createObject("ActionButton");
            button->addComponent<engine::Button>();
            button->setActive(false);  // hidden until something is in reach
            player = &s.createObject("Player");
            player->tag = "Player";
            // Ten units back is well outside both volumes, which begin at z -2, so every test
            // starts out of reach.
            player->transform().setPosition({0, 1, -10});
            player->addComponent<engine::CharacterController>();
            player->addComponent<game::Player>();
            camera = &s.createObject("Camera", &player->transform());
            camera->addComponent<engine::Camera>();
            a = &prop(s, "A", {0, 1, 0});
            b = &prop(s, "B", {1, 1, 0});
        });
        f.frames(2);
    }

    // Sets the position directly instead of walking. The overlap is noticed only once physics has
    // stepped, hence the frames.
    void moveTo(Vec3 p) {
        player->transform().setPosition(p);
        f.frames(3);
    }
    // Turns the body; the camera is its child and turns along.
    void face(float yaw) {
        player->transform().setEulerAngles({0, yaw, 0});
        f.frames(3);
    }
    // Invokes the click event directly, without the UI's pointer handling and without checking
    // that the button is shown.
    void press() { button->getComponent<engine::Button>()->onClick.invoke(); }
};

// Turning away happens before entering, so the prop is never in view inside the volume. The later
// turn happens without moving, which shows that sight alone can complete the reach.
TEST_F(Reach, LookingAwayGivesNoButtonUntilThePlayerTurnsToTheObject) {
    face(180);
    moveTo({0, 1, -1.5f});  // in the volume, the prop behind the camera
    EXPECT_FALSE(a->inReach());
    EXPECT_FALSE(button->activeSelf());
    face(0);
    EXPECT_TRUE(a->inReach());
    EXPECT_TRUE(button->activeSelf());
}

TEST_F(Reach, LeavingTheVolumeHidesTheButtonAtOnce) {
    moveTo({0, 1, -1.5f});
    ASSERT_TRUE(button->activeSelf());
    moveTo({0, 1, -10});
    EXPECT_FALSE(button->activeSelf());
    EXPECT_FALSE(a->inReach());
    EXPECT_EQ(a->changes.back(), false);
}

// At x 0 the player is inside A's volume (-2 to 2) and B's (-1 to 3). One press reaches B alone,
// because its wiring replaced A's.
TEST_F(Reach, TheObjectThatCameIntoReachLastOwnsASharedButton) {
    moveTo({0, 1, -1.5f});  // both come into reach in the same step: B (made later) wires last
    ASSERT_TRUE(a->inReach());
    ASSERT_TRUE(b->inReach());
    press();
    EXPECT_EQ(a->clicks, 0);
    EXPECT_EQ(b->clicks, 1);
}

TEST_F(Reach, AnUntaggedColliderChangesNoHouse) {
    engine::GameObject* inside = nullptr;
    engine::GameObject* stranger = nullptr;
    auto& s = f.current();
    {
        engine::Engine::BuildScope scope(*f.engine);
        auto& house = s.createObject("House");
        house.transform().setPosition({20, 1, 0});
        auto& zone = house.addComponent<engine::BoxCollider>();
        zone.setTrigger(true);
        zone.setSize({4, 4, 4});
        inside = &s.createObject("Inside");
        // Hidden at first, so the stranger's visit would be noticed if it switched the interior
        // on.
        inside->setActive(false);
        house.addComponent<game::HouseVisibilityHandler>().houseEntities = *inside;
        stranger = &s.createObject("Stranger");
        stranger->transform().setPosition({40, 1, 0});
        stranger->addComponent<engine::CharacterController>();
    }
    f.frames(2);
    // The stranger has a character controller like the player's but no "Player" tag, and stands in
    // the zone (x 18 to 22) without effect.
    stranger->transform().setPosition({20, 1, 0});
    f.frames(3);
    EXPECT_FALSE(inside->activeSelf());
    moveTo({20, 1, 0.5f});
    EXPECT_TRUE(inside->activeSelf());
    // Leaving the zone hides the interior again.
    moveTo({0, 1, -10});
    EXPECT_FALSE(inside->activeSelf());
}

}  // namespace
