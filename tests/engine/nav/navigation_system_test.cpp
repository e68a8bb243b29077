// Agents in a running engine: building the scene's navmesh, walking around
// obstacles, stopping, turning, pausing, leaving the crowd, bad destinations,
// warps, and the navmesh cache across reloads.
#include "engine/nav/navigation_system.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/core/time.hpp"
#include "tests/engine/nav/nav_fixture.hpp"

namespace {

using engine::GameObject;
using engine::NavMeshAgent;
using engine::Vec3;
using nav_test::Box;
using nav_test::flatDistance;

// A 30 m floor with a wall across its middle, 10 m long: from x = -8 to x = 8
// an agent goes round one of its ends.
const Box kWall{{0, 1, 0}, {2, 2, 10}};
const Vec3 kStart{-8, 0, 0}, kGoal{8, 0, 0};

float yawOf(const GameObject& o) {
    const Vec3 f = o.transform().forward();
    return glm::degrees(std::atan2(f.x, f.z));
}

class NavigationTest : public nav_test::NavFixture {
protected:
    // The wall level with one agent at kStart, loaded; the navmesh builds on the first frame.
    NavMeshAgent& loadWallWithAgent() {
        load(nav_test::level(15, {kWall}, [](engine::Scene& s) { nav_test::addAgent(s, kStart); }));
        return *scene().findObjectOfType<NavMeshAgent>();
    }
};

TEST_F(NavigationTest, TheNavmeshIsBuiltOnTheFirstFrameFromTheSceneSources) {
    NavMeshAgent& agent = loadWallWithAgent();
    EXPECT_EQ(nav->navMesh(), nullptr);
    EXPECT_FALSE(agent.isOnNavMesh());
    runFrames(1);
    ASSERT_NE(nav->navMesh(), nullptr);
    EXPECT_TRUE(nav->lastBuild().succeeded);
    EXPECT_FALSE(nav->lastBuild().fromCache);
    EXPECT_EQ(nav->lastBuild().triangles, 2u + 12u);
    EXPECT_TRUE(agent.isOnNavMesh());
    EXPECT_EQ(nav->activeAgentCount(), 1);
    EXPECT_EQ(linesContaining("scene 0: built its navmesh"), 1u);
}

class StoppingTest : public NavigationTest, public ::testing::WithParamInterface<float> {};

TEST_P(StoppingTest, AgentWalksRoundTheWallAndStopsWithinItsStoppingDistance) {
    const float stopping = GetParam();
    NavMeshAgent& agent = loadWallWithAgent();
    agent.stoppingDistance = stopping;
    runFrames(1);
    ASSERT_TRUE(agent.setDestination(kGoal));
    EXPECT_LT(flatDistance(agent.destination(), kGoal), 0.01f);

    GameObject& body = agent.gameObject();
    Vec3 last = body.transform().position();
    float walked = 0;
    const int frames = runUntil(
        [&] {
            const Vec3 now = body.transform().position();
            walked += flatDistance(last, now);
            last = now;
            EXPECT_FALSE(nav_test::insideFootprint(now, kWall, 0.1f)) << now.x << ", " << now.z;
            return !agent.hasPath() && !agent.pathPending();
        },
        20 * 60);
    ASSERT_GT(frames, 0) << "never arrived; " << flatDistance(last, kGoal) << " m short";
    // Round an end at z = ±5, less what stopping early saves.
    EXPECT_GT(walked, 2 * std::sqrt(8.0f * 8.0f + 5.0f * 5.0f) - stopping - 0.5f);

    runFrames(60);  // braking
    const Vec3 rest = body.transform().position();
    EXPECT_LE(flatDistance(rest, kGoal), stopping + 0.1f);
    // It stops at its distance, not at the goal (braking from 3.5 m/s at 8 m/s² takes 0.8 m).
    EXPECT_GT(flatDistance(rest, kGoal), stopping - 1.0f);
    EXPECT_NEAR(rest.y, 0, 0.11f);
    EXPECT_LT(glm::length(agent.velocity()), 0.05f);
    EXPECT_LE(agent.remainingDistance(), stopping + 0.1f);
    runFrames(60);
    EXPECT_LT(flatDistance(body.transform().position(), rest), 0.01f);
}

INSTANTIATE_TEST_SUITE_P(Distances, StoppingTest, ::testing::Values(0.0f, 2.0f));

TEST_F(NavigationTest, RemainingDistanceFollowsThePathNotTheStraightLine) {
    NavMeshAgent& agent = loadWallWithAgent();
    runFrames(1);
    ASSERT_TRUE(agent.setDestination(kGoal));
    runFrames(2);
    ASSERT_TRUE(agent.hasPath());
    const float first = agent.remainingDistance();
    EXPECT_GT(first, 2 * std::sqrt(8.0f * 8.0f + 5.0f * 5.0f) - 1.0f);
    runFrames(60);
    // A second of walking at 3.5 m/s, give or take the start.
    EXPECT_NEAR(first - agent.remainingDistance(), 3.5f, 1.0f);
}

TEST_F(NavigationTest, AgentTurnsTowardsWhereItWalksAtItsAngularSpeed) {
    load(nav_test::level(15, {}, [](engine::Scene& s) {
        NavMeshAgent& a = nav_test::addAgent(s, {0, 0, -8});
        a.angularSpeed = 90;
        a.gameObject().transform().setEulerAngles({0, 180, 0});  // facing away, -z
    }));
    NavMeshAgent& agent = *scene().findObjectOfType<NavMeshAgent>();
    GameObject& body = agent.gameObject();
    runFrames(1);
    ASSERT_TRUE(agent.setDestination({0, 0, 8}));
    float yaw = yawOf(body);
    for (int i = 0; i < 90; ++i) {
        runFrames(1);
        const float now = yawOf(body);
        EXPECT_LE(std::abs(std::remainder(now - yaw, 360.0f)), 90.0f / 60.0f + 0.01f);
        yaw = now;
        EXPECT_NEAR(body.transform().up().y, 1.0f, 1e-4f);  // yaw only
    }
    runFrames(60);  // 2.5 s in all: the half turn takes 2
    const Vec3 v = agent.velocity();
    ASSERT_GT(glm::length(v), 1.0f);
    EXPECT_GT(glm::dot(body.transform().forward(), glm::normalize(v)), 0.99f);
}

TEST_F(NavigationTest, TimeScaleZeroFreezesAgentsAndOneLetsThemGoOn) {
    NavMeshAgent& agent = loadWallWithAgent();
    runFrames(1);
    ASSERT_TRUE(agent.setDestination(kGoal));
    runFrames(30);
    GameObject& body = agent.gameObject();
    const Vec3 at = body.transform().position();
    const engine::Quat facing = body.transform().rotation();
    const float left = agent.remainingDistance();

    engine::Time::setTimeScale(0);
    runFrames(120);
    EXPECT_EQ(body.transform().position(), at);
    EXPECT_EQ(body.transform().rotation(), facing);
    EXPECT_EQ(agent.remainingDistance(), left);
    EXPECT_TRUE(agent.hasPath());

    engine::Time::setTimeScale(1);
    runFrames(30);
    EXPECT_GT(flatDistance(body.transform().position(), at), 1.0f);
}

enum class Removal { DestroyObject, DestroyComponent, DeactivateObject, DisableComponent };

struct RemovalCase {
    const char* name;
    Removal how;
    friend std::ostream& operator<<(std::ostream& o, const RemovalCase& c) { return o << c.name; }
};

class RemovalTest : public NavigationTest, public ::testing::WithParamInterface<RemovalCase> {};

TEST_P(RemovalTest, AnAgentTakenAwayMidWalkLeavesTheCrowdAndTheOthersWalkOn) {
    load(nav_test::level(15, {kWall}, [](engine::Scene& s) {
        for (int i = 0; i < 3; ++i) nav_test::addAgent(s, {-8, 0, -2.0f + 2.0f * i}, "agent" + std::to_string(i));
        s.createObject("remover").addComponent<nav_test::OnUpdate>();
    }));
    std::vector<NavMeshAgent*> agents = scene().findObjectsOfType<NavMeshAgent>();
    ASSERT_EQ(agents.size(), 3u);
    runFrames(1);
    for (NavMeshAgent* a : agents) ASSERT_TRUE(a->setDestination(kGoal));
    runFrames(30);
    ASSERT_EQ(nav->activeAgentCount(), 3);

    // Taken away by game code in the middle of a frame, before the crowd moves.
    NavMeshAgent* gone = agents[1];
    GameObject& goneBody = gone->gameObject();
    const Vec3 goneAt = goneBody.transform().position();
    const Removal how = GetParam().how;
    scene().findObjectOfType<nav_test::OnUpdate>()->run = [&, how, done = false]() mutable {
        if (done) return;
        done = true;
        switch (how) {
            case Removal::DestroyObject: engine::destroy(goneBody); break;
            case Removal::DestroyComponent: engine::destroy(*gone); break;
            case Removal::DeactivateObject: goneBody.setActive(false); break;
            case Removal::DisableComponent: gone->setEnabled(false); break;
        }
    };
    const Vec3 othersAt = agents[2]->gameObject().transform().position();
    runFrames(1);
    EXPECT_EQ(nav->activeAgentCount(), 2);
    runFrames(30);
    EXPECT_EQ(nav->activeAgentCount(), 2);
    EXPECT_GT(flatDistance(agents[2]->gameObject().transform().position(), othersAt), 1.0f);
    EXPECT_TRUE(agents[0]->hasPath());
    if (how == Removal::DeactivateObject || how == Removal::DisableComponent) {
        // Still there, left where it was, and out of the crowd until it comes back.
        EXPECT_LT(flatDistance(goneBody.transform().position(), goneAt), 0.3f);
        EXPECT_FALSE(gone->isOnNavMesh());
        if (how == Removal::DeactivateObject) goneBody.setActive(true);
        else gone->setEnabled(true);
        EXPECT_EQ(nav->activeAgentCount(), 3);
        EXPECT_TRUE(gone->setDestination(kGoal));
    }
    runFrames(10);
}

INSTANTIATE_TEST_SUITE_P(Ways, RemovalTest,
                         ::testing::Values(RemovalCase{"DestroyObject", Removal::DestroyObject},
                                           RemovalCase{"DestroyComponent", Removal::DestroyComponent},
                                           RemovalCase{"DeactivateObject", Removal::DeactivateObject},
                                           RemovalCase{"DisableComponent", Removal::DisableComponent}),
                         [](const auto& param) { return std::string(param.param.name); });

TEST_F(NavigationTest, DestinationsOffTheMeshAreRefusedAndTheAgentKeepsItsPath) {
    NavMeshAgent& agent = loadWallWithAgent();
    runFrames(1);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* name;
        Vec3 target;
        const char* says;
    };
    for (const Case& c : {Case{"far off", {500, 0, 500}, "off the navmesh"},
                          Case{"high above", {0, 40, 12}, "off the navmesh"},
                          Case{"not a number", {nan, 0, 0}, "not finite"}}) {
        SCOPED_TRACE(c.name);
        debugLines.clear();
        const Vec3 at = agent.gameObject().transform().position();
        EXPECT_FALSE(agent.setDestination(c.target));
        ASSERT_EQ(debugLines.size(), 1u);
        EXPECT_NE(debugLines[0].find(c.says), std::string::npos) << debugLines[0];
        runFrames(30);
        EXPECT_FALSE(agent.hasPath());
        EXPECT_LT(flatDistance(agent.gameObject().transform().position(), at), 0.01f);
    }

    // A refused destination leaves an accepted one alone.
    ASSERT_TRUE(agent.setDestination(kGoal));
    EXPECT_FALSE(agent.setDestination({500, 0, 500}));
    runFrames(30);
    EXPECT_TRUE(agent.hasPath());
    EXPECT_LT(flatDistance(agent.destination(), kGoal), 0.01f);

    // Inside the wall is near enough to the mesh: the agent goes to its side.
    ASSERT_TRUE(agent.setDestination({0, 0, 0}));
    EXPECT_FALSE(nav_test::insideFootprint(agent.destination(), kWall, 0.1f));
    EXPECT_LT(flatDistance(agent.destination(), {0, 0, 0}), 1.0f + 0.6f);
}

TEST_F(NavigationTest, UnusableAgentSettingsAreReplacedWithOneLine) {
    NavMeshAgent& agent = loadWallWithAgent();
    GameObject& body = agent.gameObject();
    runFrames(1);
    ASSERT_TRUE(agent.setDestination(kGoal));
    runFrames(30);
    debugLines.clear();
    agent.speed = std::numeric_limits<float>::quiet_NaN();
    agent.radius = -1;
    runFrames(60);  // no usable speed: it brakes to a stand
    const Vec3 held = body.transform().position();
    runFrames(30);
    EXPECT_LT(flatDistance(body.transform().position(), held), 0.01f);
    EXPECT_EQ(linesContaining("must be finite"), 1u);
    EXPECT_EQ(debugLines.size(), 1u);

    agent.speed = 3.5f;
    agent.radius = 0.4f;
    ASSERT_GT(runUntil([&] { return !agent.hasPath(); }, 15 * 60), 0);
    EXPECT_LT(flatDistance(body.transform().position(), kGoal), 0.1f);
}

TEST_F(NavigationTest, AnUnreachableDestinationLeadsToTheNearestReachablePoint) {
    // An island floor 10 m east of the main one's edge.
    load(nav_test::level(15, {}, [](engine::Scene& s) {
        nav_test::addFloor(s, 5, {30, 0, 0});
        nav_test::addAgent(s, {0, 0, 0});
    }));
    NavMeshAgent& agent = *scene().findObjectOfType<NavMeshAgent>();
    runFrames(1);
    ASSERT_TRUE(agent.setDestination({30, 0, 0}));
    ASSERT_GT(runUntil([&] { return !agent.hasPath() && !agent.pathPending(); }, 10 * 60), 0);
    // At the main floor's east edge (15 m, less the mesh's 0.4 m margin and
    // the avoidance keeping the body off the mesh's edge), and still there.
    const Vec3 rest = agent.gameObject().transform().position();
    EXPECT_GT(rest.x, 15 - 0.4f - 0.6f);
    runFrames(60);
    EXPECT_LT(flatDistance(agent.gameObject().transform().position(), rest), 0.3f);
    EXPECT_FALSE(agent.hasPath());
}

TEST_F(NavigationTest, WithoutANavmeshAgentsRefuseDestinationsAndNothingBreaks) {
    load([](engine::Scene& s) { nav_test::addAgent(s, {0, 0, 0}); });
    NavMeshAgent& agent = *scene().findObjectOfType<NavMeshAgent>();
    runFrames(2);
    EXPECT_EQ(nav->navMesh(), nullptr);
    debugLines.clear();
    EXPECT_FALSE(agent.setDestination({1, 0, 1}));
    EXPECT_FALSE(agent.warp({1, 0, 1}));
    EXPECT_EQ(linesContaining("no navmesh"), 2u);
    EXPECT_EQ(debugLines.size(), 2u);
    EXPECT_FALSE(agent.hasPath());
    EXPECT_EQ(agent.remainingDistance(), 0.0f);
    EXPECT_EQ(agent.velocity(), Vec3(0, 0, 0));
    runFrames(10);
    EXPECT_EQ(nav->activeAgentCount(), 0);
}

TEST(NavigationWithoutSystemTest, AgentsRefuseDestinationsWithALine) {
    testing_support::EngineFixture e(testing_support::EngineFixture::Log::Captured);
    e.load(nav_test::level(10, {}, [](engine::Scene& s) { nav_test::addAgent(s, {0, 0, 0}); }));
    e.frame();
    NavMeshAgent& agent = *e.current().findObjectOfType<NavMeshAgent>();
    auto& lines = e.log().lines;
    lines.clear();
    EXPECT_FALSE(agent.setDestination({1, 0, 1}));
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("no NavigationSystem"), std::string::npos);
}

// Installed after the scene loaded, with the destination set before the first frame.
TEST(NavigationLateInstallTest, AgentsOfALoadedSceneJoinAndKeepAnEarlyDestination) {
    testing_support::EngineFixture e(testing_support::EngineFixture::Log::Captured);
    e.load(nav_test::level(15, {kWall}, [](engine::Scene& s) { nav_test::addAgent(s, kStart); }), 3);
    engine::NavigationSystem& nav = e.install<engine::NavigationSystem>();
    NavMeshAgent& agent = *e.current().findObjectOfType<NavMeshAgent>();
    EXPECT_TRUE(agent.setDestination(kGoal));
    EXPECT_TRUE(agent.pathPending());
    for (int i = 0; i < 15 * 60 && (agent.pathPending() || agent.hasPath()); ++i) e.frame();
    EXPECT_EQ(nav.activeAgentCount(), 1);
    EXPECT_LT(flatDistance(agent.gameObject().transform().position(), kGoal), 0.1f);
}

TEST_F(NavigationTest, WarpingOrMovingTheObjectTeleportsTheAgentOntoTheMesh) {
    NavMeshAgent& agent = loadWallWithAgent();
    GameObject& body = agent.gameObject();
    runFrames(1);
    ASSERT_TRUE(agent.setDestination(kGoal));
    runFrames(10);

    ASSERT_TRUE(agent.warp({5, 1, 5}));
    EXPECT_LT(flatDistance(body.transform().position(), {5, 0, 5}), 0.01f);
    EXPECT_NEAR(body.transform().position().y, 0, 0.11f);
    runFrames(5);
    EXPECT_LT(flatDistance(body.transform().position(), {5, 0, 5}), 0.5f);
    EXPECT_TRUE(agent.hasPath());  // still bound for the goal

    debugLines.clear();
    EXPECT_FALSE(agent.warp({100, 0, 100}));
    EXPECT_EQ(linesContaining("off the navmesh"), 1u);
    EXPECT_LT(flatDistance(body.transform().position(), {5, 0, 5}), 1.0f);

    // Game code setting the position is a warp too; onto the wall's side when aimed into it.
    body.transform().setPosition({-5, 0, 8});
    runFrames(1);
    EXPECT_LT(flatDistance(body.transform().position(), {-5, 0, 8}), 0.2f);
    ASSERT_GT(runUntil([&] { return !agent.hasPath(); }, 15 * 60), 0);
    EXPECT_LT(flatDistance(body.transform().position(), kGoal), 0.1f);
}

TEST_F(NavigationTest, AnAgentPlacedOffTheMeshWaitsAndJoinsOnceMovedOntoIt) {
    load(nav_test::level(15, {}, [](engine::Scene& s) { nav_test::addAgent(s, {40, 0, 40}); }));
    NavMeshAgent& agent = *scene().findObjectOfType<NavMeshAgent>();
    runFrames(1);
    EXPECT_FALSE(agent.isOnNavMesh());
    EXPECT_EQ(nav->activeAgentCount(), 0);
    EXPECT_FALSE(agent.setDestination({0, 0, 0}));
    runFrames(30);
    EXPECT_EQ(linesContaining("not close enough to the navmesh"), 1u);  // once, not every frame

    agent.gameObject().transform().setPosition({5, 0, 5});
    runFrames(1);
    EXPECT_TRUE(agent.isOnNavMesh());
    EXPECT_TRUE(agent.setDestination({0, 0, 0}));
    ASSERT_GT(runUntil([&] { return !agent.hasPath(); }, 10 * 60), 0);
    EXPECT_LT(flatDistance(agent.gameObject().transform().position(), {0, 0, 0}), 0.1f);
}

TEST_F(NavigationTest, IsStoppedHaltsTheAgentAndClearingItResumesThePath) {
    NavMeshAgent& agent = loadWallWithAgent();
    GameObject& body = agent.gameObject();
    runFrames(1);
    ASSERT_TRUE(agent.setDestination(kGoal));
    runFrames(30);
    agent.isStopped = true;
    runFrames(60);
    const Vec3 held = body.transform().position();
    runFrames(30);
    EXPECT_LT(flatDistance(body.transform().position(), held), 0.01f);
    EXPECT_TRUE(agent.hasPath());
    agent.isStopped = false;
    ASSERT_GT(runUntil([&] { return !agent.hasPath(); }, 15 * 60), 0);
    EXPECT_LT(flatDistance(body.transform().position(), kGoal), 0.1f);
}

TEST_F(NavigationTest, ReloadingASceneLoadsItsNavmeshFromTheCacheUnlessItsGeometryChanged) {
    float wallX = 0;
    load([&wallX](engine::Scene& s) {
        nav_test::level(15, {Box{{wallX, 1, 0}, kWall.size}}, [](engine::Scene& sc) { nav_test::addAgent(sc, kStart); })(s);
    });
    runFrames(1);
    ASSERT_TRUE(nav->lastBuild().succeeded);
    EXPECT_FALSE(nav->lastBuild().fromCache);
    const int polygons = nav->lastBuild().polygons;

    engine->loadSceneNow(0);
    EXPECT_EQ(nav->navMesh(), nullptr);  // dropped with the old scene
    EXPECT_EQ(nav->activeAgentCount(), 0);
    runFrames(1);
    ASSERT_TRUE(nav->lastBuild().succeeded);
    EXPECT_TRUE(nav->lastBuild().fromCache);
    EXPECT_EQ(nav->lastBuild().polygons, polygons);
    EXPECT_EQ(linesContaining("scene 0: loaded its cached navmesh"), 1u);
    // The cached mesh works: the new scene's agent still goes round the wall.
    NavMeshAgent& agent = *scene().findObjectOfType<NavMeshAgent>();
    ASSERT_TRUE(agent.setDestination(kGoal));
    ASSERT_GT(runUntil([&] { return !agent.hasPath(); }, 15 * 60), 0);
    EXPECT_LT(flatDistance(agent.gameObject().transform().position(), kGoal), 0.1f);

    wallX = 3;
    engine->loadSceneNow(0);
    runFrames(1);
    ASSERT_TRUE(nav->lastBuild().succeeded);
    EXPECT_FALSE(nav->lastBuild().fromCache);
    Vec3 out;
    EXPECT_FALSE(nav->navMesh()->samplePosition({3, 0, 0}, 0.5f, out));  // where the wall went
}

TEST_F(NavigationTest, RebuildTakesInSourcesAddedLaterAndAgentsKeepTheirDestinations) {
    // The wall has a 2 m gap at z = 0 ... until a crate fills it.
    load(nav_test::level(15, {Box{{0, 1, -4}, {2, 2, 6}}, Box{{0, 1, 4}, {2, 2, 6}}},
                         [](engine::Scene& s) { nav_test::addAgent(s, {-8, 0, 0}); }));
    NavMeshAgent& agent = *scene().findObjectOfType<NavMeshAgent>();
    runFrames(1);
    ASSERT_TRUE(agent.setDestination(kGoal));
    runFrames(2);
    EXPECT_LT(agent.remainingDistance(), 16.5f);  // through the gap

    debugLines.clear();
    nav_test::addBox(scene(), Box{{0, 1, 0}, {2, 2, 2}});
    EXPECT_EQ(linesContaining("rebuild()"), 1u);
    nav->rebuild();
    runFrames(3);
    EXPECT_TRUE(agent.isOnNavMesh());
    ASSERT_TRUE(agent.hasPath());
    EXPECT_GT(agent.remainingDistance(), 20.0f);  // round the far end now
    ASSERT_GT(runUntil([&] { return !agent.hasPath(); }, 20 * 60), 0);
    EXPECT_LT(flatDistance(agent.gameObject().transform().position(), kGoal), 0.1f);
}

TEST_F(NavigationTest, SourcesFollowTheirObjectsWorldTransform) {
    // The wall (2, 2, 10) on a child turned a quarter about y, under a parent at
    // z = 3: in the world it runs along x at z = 3.
    load([](engine::Scene& s) {
        nav_test::addFloor(s, 15);
        GameObject& parent = s.createObject("parent");
        parent.transform().setPosition({0, 0, 3});
        GameObject& child = s.createObject("wall", &parent.transform());
        child.transform().setLocalPosition({0, 1, 0});
        child.transform().setLocalEulerAngles({0, 90, 0});
        child.addComponent<engine::NavMeshSource>().setBox(kWall.size, {0, 0, 0}, false);
    });
    runFrames(1);
    ASSERT_NE(nav->navMesh(), nullptr);
    Vec3 out;
    EXPECT_FALSE(nav->navMesh()->samplePosition({4, 0, 3}, 0.5f, out));
    EXPECT_TRUE(nav->navMesh()->samplePosition({0, 0, 0}, 0.5f, out));
    Vec3 hit;
    EXPECT_TRUE(nav->navMesh()->raycast({0, 0, 0}, {0, 0, 6}, hit));
    EXPECT_NEAR(hit.z, 2 - 0.4f, 0.3f);
}

}  // namespace

namespace {

// The quality policy: near the focus full avoidance, far and in sight along
// the mesh a coarse one, far behind the wall none; far agents re-plan slowly.
TEST_F(NavigationTest, AvoidanceQualityFollowsDistanceAndSightOfTheFocus) {
    load(nav_test::level(15, {kWall}, [](engine::Scene& s) {
        s.createObject("focus").transform().setPosition({-8, 0, 0});
        nav_test::addAgent(s, {-5, 0, 2}, "near");
        nav_test::addAgent(s, {-8, 0, 13}, "farInSight");
        nav_test::addAgent(s, {8, 0, 0}, "behindTheWall");
    }));
    auto& nav = *engine::NavigationSystem::get();
    auto agent = [&](const char* name) -> NavMeshAgent& { return *scene().find(name)->getComponent<NavMeshAgent>(); };
    frames(2);
    for (const char* name : {"near", "farInSight", "behindTheWall"})
        EXPECT_EQ(agent(name).avoidanceQuality(), engine::AvoidanceQuality::Full) << name << " without a focus";

    nav.quality.focus = engine::Handle<GameObject>(*scene().find("focus"));
    nav.quality.nearDistance = 10;
    nav.quality.farReplanSeconds = 1.5f;
    frames(2);
    EXPECT_EQ(agent("near").avoidanceQuality(), engine::AvoidanceQuality::Full);
    EXPECT_EQ(agent("farInSight").avoidanceQuality(), engine::AvoidanceQuality::Reduced);
    EXPECT_EQ(agent("behindTheWall").avoidanceQuality(), engine::AvoidanceQuality::None);

    // A far agent takes its first destination at once, a change of it only at its next re-plan.
    NavMeshAgent& far = agent("behindTheWall");
    ASSERT_TRUE(far.setDestination({8, 0, 12}));
    ASSERT_TRUE(far.setDestination({12, 0, -12}));
    frames(10);
    EXPECT_LT(flatDistance(far.destination(), {8, 0, 12}), 0.5f);
    seconds(1.6);
    EXPECT_LT(flatDistance(far.destination(), {12, 0, -12}), 0.5f);
}

// With a view cone, near agents at the focus's back steer coarsely; those in
// front, and any close enough to touch, keep full care.
TEST_F(NavigationTest, NearAgentsAtTheBackOfAViewConeGetTheCoarseAvoidance) {
    load(nav_test::level(15, {}, [](engine::Scene& s) {
        GameObject& focus = s.createObject("focus");
        focus.transform().setPosition({0, 0, 0});
        focus.transform().setEulerAngles({0, 90, 0});  // facing +x
        nav_test::addAgent(s, {6, 0, 1}, "ahead");
        nav_test::addAgent(s, {-6, 0, 0}, "behind");
        nav_test::addAgent(s, {0, 0, 6}, "beside");
        nav_test::addAgent(s, {-1.5f, 0, 1}, "behindButClose");
    }));
    auto& nav = *engine::NavigationSystem::get();
    auto quality = [&](const char* name) { return scene().find(name)->getComponent<NavMeshAgent>()->avoidanceQuality(); };
    nav.quality.focus = engine::Handle<GameObject>(*scene().find("focus"));
    nav.quality.nearDistance = 10;
    frames(2);
    for (const char* name : {"ahead", "behind", "beside", "behindButClose"})
        EXPECT_EQ(quality(name), engine::AvoidanceQuality::Full) << name << " without a cone";

    nav.quality.viewHalfAngle = 75;
    frames(2);
    EXPECT_EQ(quality("ahead"), engine::AvoidanceQuality::Full);
    EXPECT_EQ(quality("behind"), engine::AvoidanceQuality::Reduced);
    EXPECT_EQ(quality("beside"), engine::AvoidanceQuality::Reduced) << "90 degrees off a 75 degree half angle";
    EXPECT_EQ(quality("behindButClose"), engine::AvoidanceQuality::Full);

    // The cone turns with the focus.
    scene().find("focus")->transform().setEulerAngles({0, -90, 0});
    frames(2);
    EXPECT_EQ(quality("ahead"), engine::AvoidanceQuality::Reduced);
    EXPECT_EQ(quality("behind"), engine::AvoidanceQuality::Full);
}

}  // namespace

namespace {

// A corridor 1.4 m wide along x, too narrow for two bodies side by side.
const Box kCorridorNorth{{0, 1, 1.2f}, {12, 2, 1}};
const Box kCorridorSouth{{0, 1, -1.2f}, {12, 2, 1}};

struct PressedCase {
    const char* name;
    bool hasFocus;
    Vec3 focusAt;
    engine::AvoidanceQuality behindTheBlocker;
};

class PressedTest : public NavigationTest, public ::testing::WithParamInterface<PressedCase> {};

// An agent walking into a body that stands in the corridor is held up: near
// the focus it waits where it is, without shoving the body along, and walks
// on once the way is clear; without a focus or far from it the rest of the
// policy decides.
TEST_P(PressedTest, AnAgentHeldUpByABodyInItsWayWaitsOnlyNearTheFocus) {
    const PressedCase& c = GetParam();
    load(nav_test::level(15, {kCorridorNorth, kCorridorSouth}, [](engine::Scene& s) {
        s.createObject("focus");
        nav_test::addAgent(s, {2, 0, 0}, "blocker");
        nav_test::addAgent(s, {-4, 0, 0}, "walker");
    }));
    GameObject& focus = *scene().find("focus");
    focus.transform().setPosition(c.focusAt);
    if (c.hasFocus) nav->quality.focus = engine::Handle<GameObject>(focus);
    nav->quality.nearDistance = 10;
    NavMeshAgent& walker = *scene().find("walker")->getComponent<NavMeshAgent>();
    GameObject& blocker = *scene().find("blocker");
    const Vec3 goal{5, 0, 0};
    frames(1);
    ASSERT_TRUE(walker.setDestination(goal));
    seconds(4);
    EXPECT_EQ(walker.avoidanceQuality(), c.behindTheBlocker) << c.name;
    EXPECT_LT(walker.transform().position().x, blocker.transform().position().x) << c.name;
    if (c.behindTheBlocker == engine::AvoidanceQuality::Pressed) {
        // Waiting, not pushing: the standing body stays where it stood.
        EXPECT_LT(flatDistance(blocker.transform().position(), {2, 0, 0}), 0.3f);
        EXPECT_NEAR(walker.velocity().x, 0, 0.2f);
    }

    engine::destroy(blocker);
    const int took = runUntil([&] { return flatDistance(walker.transform().position(), goal) < 0.5f; }, 6 * 60);
    EXPECT_GE(took, 0) << c.name << ": the walker never went on to its goal";
    EXPECT_NE(walker.avoidanceQuality(), engine::AvoidanceQuality::Pressed) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Focus, PressedTest,
    ::testing::Values(PressedCase{"no focus", false, {0, 0, 0}, engine::AvoidanceQuality::Full},
                      PressedCase{"focus near", true, {-2, 0, 4}, engine::AvoidanceQuality::Pressed},
                      // Beyond the near distance, with the corridor's wall in between.
                      PressedCase{"focus far", true, {-13, 0, 13}, engine::AvoidanceQuality::None}),
    [](const auto& param) {
        std::string n = param.param.name;
        std::replace(n.begin(), n.end(), ' ', '_');
        return n;
    });

// Two agents meeting head-on in the corridor are no crowd for each other:
// if both waited, neither would ever move again.
TEST_F(NavigationTest, AgentsMeetingHeadOnNeverWaitForEachOther) {
    load(nav_test::level(15, {kCorridorNorth, kCorridorSouth}, [](engine::Scene& s) {
        s.createObject("focus").transform().setPosition({0, 0, 4});
        nav_test::addAgent(s, {-4, 0, 0}, "east");
        nav_test::addAgent(s, {4, 0, 0}, "west");
    }));
    nav->quality.focus = engine::Handle<GameObject>(*scene().find("focus"));
    nav->quality.nearDistance = 10;
    NavMeshAgent& east = *scene().find("east")->getComponent<NavMeshAgent>();
    NavMeshAgent& west = *scene().find("west")->getComponent<NavMeshAgent>();
    frames(1);
    ASSERT_TRUE(east.setDestination({5, 0, 0}));
    ASSERT_TRUE(west.setDestination({-5, 0, 0}));
    for (int i = 0; i < 8; ++i) {
        seconds(0.5);
        EXPECT_NE(east.avoidanceQuality(), engine::AvoidanceQuality::Pressed) << "after " << (i + 1) * 0.5 << " s";
        EXPECT_NE(west.avoidanceQuality(), engine::AvoidanceQuality::Pressed) << "after " << (i + 1) * 0.5 << " s";
    }
    EXPECT_LT(flatDistance(east.transform().position(), west.transform().position()), 1.5f) << "they never met";
}

}  // namespace
