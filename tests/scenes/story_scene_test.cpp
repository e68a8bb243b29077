// The story's scene as built from its level file: every step of the chain
// can be walked to over the navmesh and seen from where it is taken, and the
// house's props carry the components that play it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

#include "engine/anim/animator.hpp"
#include "engine/nav/navigation_system.hpp"
#include "engine/physics/box_collider.hpp"
#include "engine/physics/character_controller.hpp"
#include "engine/physics/physics.hpp"
#include "engine/render/film_grain.hpp"
#include "engine/render/light.hpp"
#include "engine/render/renderer.hpp"
#include "game/stalker/noise.hpp"
#include "game/story/another_world_door.hpp"
#include "game/story/another_world_paper.hpp"
#include "game/story/another_world_trigger.hpp"
#include "game/story/book.hpp"
#include "game/story/crowbar.hpp"
#include "game/story/electric.hpp"
#include "game/story/flashlight.hpp"
#include "game/story/govno.hpp"
#include "game/story/govno_item.hpp"
#include "game/story/note.hpp"
#include "game/story/open_doors.hpp"
#include "game/story/rolling_open_door.hpp"
#include "game/story/safe.hpp"
#include "game/story/tv.hpp"
#include "scenes/game_content.hpp"
#include "scenes/story_cutscenes.hpp"
#include "tests/support/sim_run.hpp"

namespace {

using engine::GameObject;
using engine::Vec3;
using testing_support::SimRun;
using testing_support::TempDir;

// Where the player is when a part of the chain begins: the start of the
// story, the forest after the safe screamer, the house after the door back.
struct Leg {
    const char* from;  // a marker of the level
    // Names of scene objects, in the order the story takes them. The walk to each begins at the
    // leg's marker and not at the prop before it, so an object belongs here if it can be reached
    // from that marker.
    std::vector<const char*> props;
};
const Leg kLegs[] = {
    {"PlayerStart", {"TV", "BathroomDoor", "Flashlight", "HallDoor", "Note", "Panel", "KitchenDoor", "Crowbar", "StudyDoor",
                     "Safe", "Book"}},
    {"ForestLanding", {"ForestTrigger", "Paper", "DoorBack"}},
    {"HouseReturn", {"Candle", "Photo1", "Photo2", "Photo3", "Photo4", "Ginger", "Doll", "Knife", "Circles", "LastDoor"}},
};

// The story scene loaded by the driver, with the parts that wait inactive
// for their moment switched on, so their volumes are in the physics.
struct StoryScene : ::testing::Test {
    // Declared before the simulation that runs on its path, so it is made first and destroyed
    // last.
    TempDir data;
    std::unique_ptr<SimRun> sim;

    // The scene is loaded here and not in a constructor because a fatal assertion needs a function
    // returning void. If the load fails, the test body is skipped and does not run on a missing
    // scene.
    void SetUp() override {
        sim = std::make_unique<SimRun>(data.path);
        ASSERT_EQ(sim->run("load 1\n"), 0);
    }
    engine::Scene& scene() { return sim->driver->engine().scene(); }
    // The second argument lets the search return inactive objects as well; without it the props
    // that wait for their moment would come back null.
    GameObject* find(const std::string& name) { return scene().find(name, true); }
    // A name that is not found is passed over here; the tests assert on the objects they need. The
    // frames come after the switching on, so that the physics has taken in the new colliders
    // before a test queries it.
    void wakeEverything() {
        for (const char* name : {"AnotherWorld", "GovnoObjects", "Book", "Circles"})
            if (GameObject* o = find(name)) o->setActive(true);
        sim->driver->runFrames(2);
    }
};

// Reports a missing marker without stopping, since a fatal assertion cannot be used in a function
// that returns a value. The caller goes on with the origin, so later failures in the same test may
// follow from this one.
Vec3 marker(const scenes::Level& level, const std::string& name) {
    for (const scenes::LevelMarker& m : level.markersIn(name))
        if (m.name == name) return m.position;
    ADD_FAILURE() << "no marker " << name;
    return Vec3(0);
}

// A prop can have a solid box and a trigger box side by side, so taking the first collider would
// not do. The first trigger found is returned, or null if there is none.
engine::BoxCollider* triggerOf(GameObject& o) {
    for (auto* c : o.getComponents<engine::BoxCollider>())
        if (c->isTrigger()) return c;
    return nullptr;
}

// What draws the prop: its own renderer, or its look's (a model on a child).
const engine::Renderer* drawnBy(const GameObject& o) {
    if (const auto* r = o.getComponent<engine::Renderer>()) return r;
    // Looks at direct children alone and by exact name, for example "SafeLook" under "Safe". This
    // must stay in step with the name the level builder gives the child.
    for (size_t i = 0; i < o.transform().childCount(); ++i)
        if (const GameObject& c = o.transform().child(i).gameObject(); c.name == o.name + "Look")
            return c.getComponent<engine::Renderer>();
    return nullptr;
}

// Prefers the centre of what is drawn, because an object's origin may lie away from its visible
// shape. Without geometry the origin is the best there is.
Vec3 middleOf(const GameObject& o) {
    if (const auto* r = drawnBy(o); r && r->hasGeometry()) return r->bounds().center();
    return o.transform().position();
}

// For each prop, finds a path from the leg's start to the trigger, stands a body at its end, and
// then looks from that body's eye to the prop. Heights are measured from the loaded player, so
// changing the player's size carries over without touching this test.
TEST_F(StoryScene, EveryStepIsWalkedToOverTheNavmeshAndSeenFromItsTrigger) {
    wakeEverything();
    // The starting points are read from the level file itself; the props and the navmesh come from
    // the running scene.
    const scenes::Level level = scenes::GameContent::level("story");
    const engine::NavMesh* mesh = engine::NavigationSystem::get()->navMesh();
    ASSERT_NE(mesh, nullptr);
    GameObject* body = find("Player");
    GameObject* camera = scene().findWithTag("MainCamera");
    ASSERT_TRUE(body && camera);
    const auto* controller = body->getComponent<engine::CharacterController>();
    ASSERT_NE(controller, nullptr);
    // The eye above the feet, and the body's middle above them, as the player stands.
    Vec3 feet;
    // Snaps the player's position to the navmesh to learn where the floor is. The two offsets
    // below are measured from that point, so a miss here would spoil the later checks.
    ASSERT_TRUE(mesh->samplePosition(body->transform().position(), 2, feet));
    const float eye = camera->transform().position().y - feet.y;
    const float middle = body->transform().position().y - feet.y;
    // Guards the sight checks: an eye this close to the floor would mean that the camera or the
    // floor was not where it was taken to be.
    ASSERT_GT(eye, 1.0f);

    for (const Leg& leg : kLegs) {
        Vec3 from;
        ASSERT_TRUE(mesh->samplePosition(marker(level, leg.from), 2, from)) << leg.from << " is off the navmesh";
        for (const char* name : leg.props) {
            // Added to any failure inside the loop, which otherwise would not tell which prop it
            // was about. The assertions below end the whole test, while the expectations let the
            // walk go on to the next prop.
            SCOPED_TRACE(std::string(leg.from) + " to " + name);
            GameObject* prop = find(name);
            ASSERT_NE(prop, nullptr);
            engine::BoxCollider* trigger = triggerOf(*prop);
            ASSERT_NE(trigger, nullptr);
            // The trigger's centre is in the prop's own space, so it has to pass through the
            // prop's transform before it can be compared with the navmesh.
            const Vec3 centre = prop->transform().transformPoint(trigger->center());
            Vec3 goal;
            std::vector<Vec3> corners;
            // The wide search distance is needed because a trigger's centre can hang above the
            // floor or lie within the prop, where there is no navmesh. The goal is the walkable
            // point found near it.
            ASSERT_TRUE(mesh->samplePosition(centre, 5, goal));
            ASSERT_TRUE(mesh->findPath(from, goal, corners) && !corners.empty());
            const Vec3 stand = corners.back();
            // A path may be found and still end before its goal, for instance at a gap, so its
            // last corner is compared with the goal. Height is left out of the distance.
            EXPECT_LT(std::hypot(stand.x - goal.x, stand.z - goal.z), 0.3f) << "the path stops short";
            // Standing at the path's end, the body is in the trigger.
            const auto touching = engine::Physics::overlapSphere(stand + Vec3(0, middle, 0), controller->radius());
            // The sphere may touch the floor and other volumes too, so the list is searched for
            // this very trigger. It has the controller's radius and sits at the body's middle.
            EXPECT_NE(std::find(touching.begin(), touching.end(), trigger), touching.end()) << "not in the trigger there";
            // Nothing solid stands between the eye there and the prop.
            if (!drawnBy(*prop)) continue;
            const Vec3 at = stand + Vec3(0, eye, 0);
            const Vec3 to = middleOf(*prop) - at;
            engine::RaycastHit hit;
            // Triggers are ignored because the eye stands within the prop's own trigger volume.
            // The ray stops 0.05 short of the prop's middle: with the middle 2 units away it runs
            // 1.95.
            const bool blocked = engine::Physics::raycast(at, glm::normalize(to), hit, glm::length(to) - 0.05f,
                                                         engine::kDefaultRaycastLayers, engine::QueryTriggers::Ignore);
            // Striking the prop itself counts as seeing it, since its solid collider may enclose
            // its middle. A hit on another object fails, and the message names what is in the way.
            EXPECT_FALSE(blocked && hit.transform && &hit.transform->gameObject() != prop)
                << "hidden behind " << (blocked && hit.transform ? hit.transform->gameObject().name : std::string());
        }
    }
}

// Checks the scene as loaded, so wakeEverything must not be called here; it would switch on four
// of these.
TEST_F(StoryScene, WhatWaitsForItsMomentStartsInactive) {
    for (const char* name : {"Book", "AnotherWorld", "GovnoObjects", "Circles", "SafeScreamer", "ElectricScreamer",
                             "LastScene", "PlayerFlashlight"}) {
        GameObject* o = find(name);
        ASSERT_NE(o, nullptr) << name;
        EXPECT_FALSE(o->activeSelf()) << name;
    }
    // The counterpart: the surroundings are on, so the inactive objects are not just the result of
    // a scene that is off as a whole.
    EXPECT_TRUE(find("Environment")->activeSelf());
}

// Compares references by identity with the objects found by name, so a field pointing at a
// different object of the same kind fails. Pointers are asserted before they are followed, which
// is why the order of the lines matters.
TEST_F(StoryScene, ThePropsAreWiredToThePlayerAndTheirControls) {
    GameObject* body = find("Player");
    ASSERT_NE(body, nullptr);
    GameObject* action = find("ActionButton");
    ASSERT_NE(action, nullptr);

    auto* flashlight = find("Flashlight")->getComponent<game::Flashlight>();
    ASSERT_NE(flashlight, nullptr);
    GameObject* beam = flashlight->playerFlashlight.get();
    ASSERT_NE(beam, nullptr);
    ASSERT_NE(beam->getComponent<engine::Light>(), nullptr);
    EXPECT_EQ(beam->getComponent<engine::Light>()->type, engine::Light::Type::Spot);
    // Hanging from the camera makes the beam turn with the view, with no code to copy the
    // rotation.
    EXPECT_TRUE(beam->transform().parent()->gameObject().compareTag("MainCamera"));
    EXPECT_EQ(flashlight->btn.get(), action);

    auto* panel = find("Panel")->getComponent<game::Electric>();
    ASSERT_NE(panel, nullptr);
    EXPECT_NE(panel->electricScreamer.get(), nullptr);
    // Both parts must be direct children of the panel; a lever nested deeper would fail, since
    // just the immediate parent is compared.
    for (const char* part : {"leverDoor", "lever"}) {
        GameObject* o = find(part);
        ASSERT_NE(o, nullptr) << part;
        EXPECT_EQ(o->transform().parent(), &find("Panel")->transform()) << part;
    }
    EXPECT_NE(find("Crowbar")->getComponent<game::Crowbar>(), nullptr);
    EXPECT_NE(find("TV")->getComponent<game::TV>(), nullptr);
    // The note has a picture of its own: closing it must not leave it over the book.
    auto* note = find("Note")->getComponent<game::Note>();
    ASSERT_NE(note, nullptr);
    EXPECT_NE(note->btnCanvas.get(), find("BookCanvas"));
    EXPECT_NE(note->bookImage.get(), nullptr);

    auto* safe = find("Safe")->getComponent<game::Safe>();
    ASSERT_NE(safe, nullptr);
    EXPECT_EQ(safe->book.get(), find("Book"));
    EXPECT_EQ(safe->safeScreamer.get(), find("SafeScreamer"));
    EXPECT_NE(find("Book")->getComponent<game::Book>(), nullptr);

    EXPECT_NE(find("ForestTrigger")->getComponent<game::AnotherWorldTrigger>(), nullptr);
    EXPECT_NE(find("Paper")->getComponent<game::AnotherWorldPaper>(), nullptr);
    auto* back = find("DoorBack")->getComponent<game::AnotherWorldDoor>();
    ASSERT_NE(back, nullptr);
    // These are the objects that waited inactive, so the fields have to be set while their targets
    // are switched off.
    EXPECT_EQ(back->anotherWorld.get(), find("AnotherWorld"));
    EXPECT_EQ(back->govnoObjects.get(), find("GovnoObjects"));
    EXPECT_EQ(back->govno.get(), find("Circles"));

    // Each of the eight items once, and the circles that count them.
    std::set<int32_t> ids;
    for (const char* name : {"Candle", "Photo1", "Photo2", "Photo3", "Photo4", "Ginger", "Doll", "Knife"}) {
        auto* item = find(name)->getComponent<game::GovnoItem>();
        ASSERT_NE(item, nullptr) << name;
        ids.insert(item->id);
    }
    // The set drops duplicates, so two items sharing id 3 would leave seven members and fail. An
    // id outside 1 to 8 fails as well, which makes this a check of both uniqueness and range.
    EXPECT_EQ(ids, (std::set<int32_t>{1, 2, 3, 4, 5, 6, 7, 8}));
    auto* circles = find("Circles")->getComponent<game::Govno>();
    ASSERT_NE(circles, nullptr);
    for (const auto& c : circles->circles) EXPECT_NE(c.get(), nullptr);

    // The last door uses this same component with its lastDoor flag set, while the kitchen door
    // has a component of its own.
    for (const char* name : {"HallDoor", "BathroomDoor", "StudyDoor"})
        EXPECT_NE(find(name)->getComponent<game::openDoors>(), nullptr) << name;
    EXPECT_NE(find("KitchenDoor")->getComponent<game::RollingOpenDoor>(), nullptr);
    auto* last = find("LastDoor")->getComponent<game::openDoors>();
    ASSERT_NE(last, nullptr);
    EXPECT_TRUE(last->lastDoor);
    // It is the component that is off here, not the object, so the door is still there to be seen
    // and to stand in the way.
    EXPECT_FALSE(last->enabled());  // until the end animation opens the way
    EXPECT_EQ(last->lastScene.get(), find("LastScene"));

    // The camera's picture: grain the noise flashes.
    GameObject* camera = beam->transform().parent() ? &beam->transform().parent()->gameObject() : nullptr;
    // Reached from the beam's parent, so the grain and the noise are checked on the very camera
    // that carries the flashlight.
    ASSERT_NE(camera, nullptr);
    EXPECT_NE(camera->getComponent<engine::FilmGrain>(), nullptr);
    EXPECT_NE(camera->getComponent<game::Noise>(), nullptr);
}

// The cut-scenes call their handlers in the story's order, the closing one last.
TEST(StoryCutscenes, EachClipEndsWithTheEventThatHandsBackThePlay) {
    struct Case {
        const char* clip;
        std::shared_ptr<const engine::AnimationClip> made;
        std::vector<std::string> order;  // a subsequence of the clip's events
        // Left empty where the clip's final event is not pinned down, as for the electric screamer
        // and the final scene.
        std::string last;
    };
    const Case cases[] = {
        {"intro", scenes::story_clips::intro(), {}, "onIntroFinished"},
        {"electric screamer", scenes::story_clips::electricScreamer(), {"turnLever"}, ""},
        {"safe screamer", scenes::story_clips::safeScreamer(),
         {"setOpenSafe", "setHasPistol", "startGriskAnim", "shotSound", "startDeath"}, "startDeath"},
        {"end animation", scenes::story_clips::endAnimation(), {}, "endAnim"},
        {"final scene", scenes::story_clips::finalScene(), {"griskRun", "showBlackScreen"}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.clip);
        ASSERT_NE(c.made, nullptr);
        std::vector<std::string> events;
        for (const auto& e : c.made->events()) events.push_back(e.handler);
        // Fatal, because taking the last element of an empty list below would be undefined.
        ASSERT_FALSE(events.empty());
        auto at = events.begin();
        for (const std::string& want : c.order) {
            // The search resumes from the last match, and that is what enforces the order: if
            // "shotSound" came before "startGriskAnim", looking for it from there would run off
            // the end. Events in between are allowed. A match is not stepped past, so a name
            // listed twice in a row would be met by one event.
            at = std::find(at, events.end(), want);
            ASSERT_NE(at, events.end()) << want << " missing or out of order";
        }
        if (!c.last.empty()) {
            // Stricter than the order above: "startDeath" must not merely come after "shotSound",
            // nothing may follow it in the clip.
            EXPECT_EQ(events.back(), c.last);
        }
    }
}

}  // namespace
