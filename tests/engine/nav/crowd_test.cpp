// Two hundred agents crossing an arena to one goal: DetourCrowd's avoidance
// and separation keep their bodies apart all the way, they all get there, and
// they settle instead of pushing into each other for ever.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "tests/engine/nav/nav_fixture.hpp"

namespace {

using engine::NavMeshAgent;
using engine::Vec3;
using nav_test::Box;
using nav_test::flatDistance;

constexpr int kAgents = 200;
constexpr float kRadius = 0.4f;
const Vec3 kGoal{20, 0, 0};
// A barrier of three blocks across the arena at x = 0, with two 5 m gaps and
// the ends open: the crowd squeezes through and round.
const std::vector<Box> kBarrier{{{0, 1, -12}, {3, 2, 8}}, {{0, 1, 0}, {3, 2, 6}}, {{0, 1, 12}, {3, 2, 8}}};
// Two hundred bodies shoulder to shoulder fill a disc of about 6.4 m radius;
// "at the goal" allows twice that.
const float kNearGoal = 2 * (2 * kRadius) * std::sqrt(kAgents / 3.14159f);
// Bodies may be pressed into each other a little, never half way.
constexpr float kClosestAllowed = 0.5f * 2 * kRadius;

class CrowdTest : public nav_test::NavFixture {
protected:
    // The closest two agents come, across the ground.
    float closestPair() const {
        float closest = 1e9f;
        for (size_t i = 0; i < at.size(); ++i)
            for (size_t j = i + 1; j < at.size(); ++j) closest = std::min(closest, flatDistance(at[i], at[j]));
        return closest;
    }
    void sample() {
        for (size_t i = 0; i < agents.size(); ++i) at[i] = agents[i]->gameObject().transform().position();
    }

    std::vector<NavMeshAgent*> agents;
    std::vector<Vec3> at;
};

TEST_F(CrowdTest, TwoHundredAgentsReachOneGoalRoundObstaclesWithoutPassingThroughEachOther) {
    load(nav_test::level(30, kBarrier, [](engine::Scene& s) {
        // Ten columns of twenty, 1.2 m apart, west of the barrier.
        for (int i = 0; i < kAgents; ++i) {
            NavMeshAgent& a = nav_test::addAgent(s, {-25 + 1.2f * (i / 20), 0, -11.4f + 1.2f * (i % 20)});
            a.radius = kRadius;
            a.stoppingDistance = 1.0f;
        }
    }));
    agents = scene().findObjectsOfType<NavMeshAgent>();
    at.resize(agents.size());
    ASSERT_EQ(agents.size(), static_cast<size_t>(kAgents));
    runFrames(1);
    ASSERT_EQ(nav->activeAgentCount(), kAgents);
    for (NavMeshAgent* a : agents) ASSERT_TRUE(a->setDestination(kGoal));

    auto allNearGoal = [&] {
        return std::all_of(at.begin(), at.end(), [](const Vec3& p) { return flatDistance(p, kGoal) < kNearGoal; });
    };
    float closest = 1e9f;
    int frames = 0;
    for (; frames < 30 * 60 && !allNearGoal(); ++frames) {
        runFrames(1);
        sample();
        closest = std::min(closest, closestPair());
        for (const Vec3& p : at)
            for (const Box& b : kBarrier) ASSERT_FALSE(nav_test::insideFootprint(p, b, 0.0f)) << p.x << ", " << p.z;
    }
    EXPECT_TRUE(allNearGoal()) << "after " << frames << " frames";
    EXPECT_GE(closest, kClosestAllowed);

    // Ten seconds on they have settled, still apart.
    for (int i = 0; i < 10 * 60; ++i) {
        runFrames(1);
        sample();
        closest = std::min(closest, closestPair());
    }
    EXPECT_GE(closest, kClosestAllowed);
    EXPECT_TRUE(allNearGoal());
    EXPECT_LE(std::count_if(agents.begin(), agents.end(), [](NavMeshAgent* a) { return a->hasPath(); }), kAgents / 20);
}

}  // namespace
