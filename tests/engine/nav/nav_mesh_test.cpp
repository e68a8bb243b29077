// The navmesh on its own: what Recast makes of floors and obstacles, and what
// its queries answer, good input and bad.
#include "engine/nav/nav_mesh.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <limits>
#include <string>
#include <vector>

#include "engine/core/debug.hpp"
#include "engine/nav/nav_mesh_geometry.hpp"
#include "tests/engine/nav/nav_fixture.hpp"
#include "tests/support/log_capture.hpp"

namespace {

using engine::Mat4;
using engine::NavMesh;
using engine::NavMeshBuildSettings;
using engine::NavMeshGeometry;
using engine::Vec3;
using nav_test::Box;

const Mat4 kIdentity(1.0f);
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

void addFloor(NavMeshGeometry& g, float half, const Mat4& toWorld = kIdentity) {
    g.addTriangles({{-half, 0, -half}, {-half, 0, half}, {half, 0, half}, {half, 0, -half}}, {0, 1, 2, 0, 2, 3},
                   toWorld, true);
}

NavMeshGeometry floorWith(const std::vector<Box>& boxes, float half = 10) {
    NavMeshGeometry g;
    addFloor(g, half);
    for (const Box& b : boxes) g.addBox(b.center, b.size, kIdentity, b.walkable);
    return g;
}

// The same box as a closed triangle mesh, as a modelled crate would come.
void addBoxMesh(NavMeshGeometry& g, const Box& b) {
    const Vec3 l = b.center - b.size * 0.5f, h = b.center + b.size * 0.5f;
    g.addTriangles({{l.x, l.y, l.z}, {h.x, l.y, l.z}, {l.x, h.y, l.z}, {h.x, h.y, l.z},
                    {l.x, l.y, h.z}, {h.x, l.y, h.z}, {l.x, h.y, h.z}, {h.x, h.y, h.z}},
                   {2, 6, 7, 2, 7, 3, 0, 1, 5, 0, 5, 4, 1, 3, 7, 1, 7, 5, 0, 4, 6, 0, 6, 2, 4, 5, 7, 4, 7, 6, 0, 2, 3, 0, 3, 1},
                   kIdentity, b.walkable);
}

// Across the ground, ignoring the mesh's small height offset.
float length(const Vec3& from, const std::vector<Vec3>& corners) {
    float total = 0;
    Vec3 at = from;
    for (const Vec3& c : corners) {
        total += nav_test::flatDistance(at, c);
        at = c;
    }
    return total;
}

// The mesh keeps the 0.4 m agent radius off obstacles, but simplifying its
// outline may cut a corner by up to 1.3 cells of 0.2 m.
constexpr float kClearance = 0.1f;
// Heights are Recast's voxels, lowered half a cell: within 0.1 m on flat ground.
constexpr float kHeightError = 0.11f;

// Whether any point of the walk, sampled every 5 cm, comes within `margin` of the box's footprint.
bool walkEnters(const Vec3& from, const std::vector<Vec3>& corners, const Box& b, float margin) {
    Vec3 at = from;
    for (const Vec3& c : corners) {
        const int steps = static_cast<int>(glm::distance(at, c) / 0.05f) + 1;
        for (int i = 0; i <= steps; ++i)
            if (nav_test::insideFootprint(glm::mix(at, c, static_cast<float>(i) / steps), b, margin)) return true;
        at = c;
    }
    return false;
}

float flatDistanceToBox(const Vec3& p, const Box& b) {
    const float dx = std::max(0.0f, std::abs(p.x - b.center.x) - b.size.x * 0.5f);
    const float dz = std::max(0.0f, std::abs(p.z - b.center.z) - b.size.z * 0.5f);
    return std::sqrt(dx * dx + dz * dz);
}

using testing_support::LogCapture;

// A wall across the middle of a 20 m floor, 12 m long: walking from x = -6 to
// x = 6 means going round one of its ends.
const Box kWall{{0, 1, 0}, {2, 2, 12}};
const Vec3 kWest{-6, 0, 0}, kEast{6, 0, 0};

TEST(NavMeshTest, PathGoesAroundAnObstacleKeepingTheAgentRadiusOff) {
    LogCapture log;
    auto mesh = NavMesh::build(floorWith({kWall}), NavMeshBuildSettings{});
    ASSERT_NE(mesh, nullptr);
    EXPECT_GT(mesh->polygonCount(), 0);

    std::vector<Vec3> corners;
    ASSERT_TRUE(mesh->findPath(kWest, kEast, corners));
    ASSERT_GE(corners.size(), 3u);  // at least one turn
    EXPECT_LT(nav_test::flatDistance(corners.back(), kEast), 0.01f);
    for (const Vec3& c : corners) EXPECT_NEAR(c.y, 0, kHeightError);
    // Round an end at z = ±6: no shorter than two legs of a right triangle.
    EXPECT_GT(length(kWest, corners), 2 * std::sqrt(6.0f * 6.0f + 6.0f * 6.0f) - 0.5f);
    EXPECT_FALSE(walkEnters(kWest, corners, kWall, kClearance));

    Vec3 hit;
    EXPECT_TRUE(mesh->raycast(kWest, kEast, hit));
    EXPECT_LT(hit.x, -1.0f);
    EXPECT_GT(hit.x, -1.6f);
    EXPECT_FALSE(mesh->raycast(kWest, {-6, 0, 8}, hit));
    EXPECT_FLOAT_EQ(hit.z, 8.0f);

    // The build says how long it took.
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_NE(log.lines[0].find(" ms"), std::string::npos);
}

// Between x = -6 and x = 6 across the floor's middle, whatever one box does to the walk.
struct BoxCase {
    const char* name;
    Box box;
    bool blocks;
    bool asMesh = false;
    friend std::ostream& operator<<(std::ostream& o, const BoxCase& c) { return o << c.name; }
};

class NavMeshBoxTest : public ::testing::TestWithParam<BoxCase> {};

TEST_P(NavMeshBoxTest, ObstaclesBlockAtAnyHeightAndLowGroundIsSteppedOver) {
    const BoxCase& c = GetParam();
    NavMeshGeometry g = floorWith(c.asMesh ? std::vector<Box>{} : std::vector<Box>{c.box});
    if (c.asMesh) addBoxMesh(g, c.box);
    auto mesh = NavMesh::build(g, NavMeshBuildSettings{});
    ASSERT_NE(mesh, nullptr);
    std::vector<Vec3> corners;
    ASSERT_TRUE(mesh->findPath(kWest, kEast, corners));
    Vec3 standing;
    const bool groundInside = mesh->samplePosition({0, 0, 0}, 0.5f, standing);
    if (c.blocks) {
        EXPECT_FALSE(walkEnters(kWest, corners, c.box, kClearance));
        EXPECT_GT(length(kWest, corners), 12.5f);
        EXPECT_FALSE(groundInside) << "standing at " << standing.x << ", " << standing.y << ", " << standing.z;
    } else {
        EXPECT_NEAR(length(kWest, corners), 12.0f, 0.5f);
        EXPECT_TRUE(groundInside);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Boxes, NavMeshBoxTest,
    ::testing::Values(BoxCase{"TallObstacle", {{0, 1, 0}, {3, 2, 3}}, true},
                      // Under the 0.4 m climb, so Recast alone would call its top ground.
                      BoxCase{"KerbHighObstacle", {{0, 0.15f, 0}, {3, 0.3f, 3}}, true},
                      BoxCase{"KerbHighMeshObstacle", {{0, 0.15f, 0}, {3, 0.3f, 3}}, true, true},
                      // Tall enough inside for an agent, and sunk below the floor.
                      BoxCase{"HollowSunkObstacle", {{0, 1.5f, 0}, {5, 5, 5}}, true},
                      BoxCase{"KerbHighWalkableBox", {{0, 0.15f, 0}, {3, 0.3f, 3}, true}, false}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(NavMeshTest, ClimbDecidesWhichPlatformsCanBeReached) {
    struct Case {
        float height;
        bool reachable;
    };
    for (const Case c : {Case{0.3f, true}, Case{1.0f, false}}) {
        SCOPED_TRACE(c.height);
        const Box platform{{6, c.height / 2, 0}, {4, c.height, 4}, true};
        auto mesh = NavMesh::build(floorWith({platform}), NavMeshBuildSettings{});
        ASSERT_NE(mesh, nullptr);
        Vec3 top;
        ASSERT_TRUE(mesh->samplePosition({6, c.height, 0}, 0.3f, top));
        EXPECT_NEAR(top.y, c.height, kHeightError);
        std::vector<Vec3> corners;
        EXPECT_EQ(mesh->findPath({-6, 0, 0}, top, corners), c.reachable);
        // Unreachable or not, the walk leads as close as the floor allows.
        ASSERT_FALSE(corners.empty());
        EXPECT_LT(flatDistanceToBox(corners.back(), platform), 1.0f);
    }
}

TEST(NavMeshTest, SamplePositionFindsTheNearestPointWithinTheDistance) {
    auto mesh = NavMesh::build(floorWith({kWall}), NavMeshBuildSettings{});
    ASSERT_NE(mesh, nullptr);
    struct Case {
        const char* name;
        Vec3 at;
        float maxDistance;
        bool found;
        Vec3 expected;  // when found: across to within a cell and a half
    };
    const Case cases[] = {
        {"above the floor", {-6, 1, 3}, 1.5f, true, {-6, 0, 3}},
        {"past the floor's edge", {10.5f, 0, 0}, 1.5f, true, {9.6f, 0, 0}},
        {"inside the wall", {0.5f, 0, 0}, 2.0f, true, {1.4f, 0, 0}},
        {"just out of reach", {-6, 1, 3}, 0.8f, false, {}},
        {"far away", {200, 0, 200}, 5.0f, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Vec3 out{-99, -99, -99};
        ASSERT_EQ(mesh->samplePosition(c.at, c.maxDistance, out), c.found);
        if (c.found) {
            EXPECT_LT(nav_test::flatDistance(out, c.expected), 0.3f);
            EXPECT_NEAR(out.y, c.expected.y, kHeightError);
            EXPECT_LE(glm::distance(out, c.at), c.maxDistance);
        }
    }
}

TEST(NavMeshTest, QueriesTurnDownNonFiniteInputWithOneLine) {
    auto mesh = NavMesh::build(floorWith({}), NavMeshBuildSettings{});
    ASSERT_NE(mesh, nullptr);
    LogCapture log;
    Vec3 out;
    std::vector<Vec3> corners{{1, 2, 3}};
    EXPECT_FALSE(mesh->samplePosition({kNaN, 0, 0}, 1, out));
    EXPECT_FALSE(mesh->samplePosition({0, 0, 0}, kNaN, out));
    EXPECT_FALSE(mesh->samplePosition({0, 0, 0}, -1, out));
    EXPECT_FALSE(mesh->findPath({0, 0, 0}, {kNaN, 0, 0}, corners));
    EXPECT_TRUE(corners.empty());
    EXPECT_FALSE(mesh->raycast({0, 0, 0}, {0, 0, INFINITY}, out));
    EXPECT_EQ(log.lines.size(), 5u);

    // Off the mesh is an answer, not a fault: no line.
    log.lines.clear();
    EXPECT_FALSE(mesh->findPath({0, 0, 0}, {50, 0, 0}, corners));
    EXPECT_TRUE(corners.empty());
    EXPECT_FALSE(mesh->findPath({0, 30, 0}, {1, 0, 0}, corners));
    EXPECT_TRUE(log.lines.empty());
}

TEST(NavMeshTest, UnusableInputBuildsNothingAndSaysWhy) {
    struct Case {
        const char* name;
        NavMeshGeometry geometry;
        NavMeshBuildSettings settings;
        const char* says;
    };
    NavMeshBuildSettings zeroCell;
    zeroCell.cellSize = 0;
    NavMeshBuildSettings nanSlope;
    nanSlope.agentMaxSlope = kNaN;
    NavMeshGeometry obstaclesOnly;
    obstaclesOnly.addBox({0, 1, 0}, {4, 2, 4}, kIdentity, false);
    NavMeshGeometry tooBig;
    addFloor(tooBig, 1000);  // 2 km across is 10 000 cells of 0.2 m
    NavMeshGeometry steep;   // a 60° ramp, past the 45° limit
    steep.addTriangles({{0, 0, 0}, {0, 0, 4}, {4, 4 * std::tan(glm::radians(60.0f)), 4}, {4, 4 * std::tan(glm::radians(60.0f)), 0}},
                       {0, 1, 2, 0, 2, 3}, kIdentity, true);
    Case cases[] = {
        {"no triangles", NavMeshGeometry{}, {}, "no triangles"},
        {"only obstacles", obstaclesOnly, {}, "walkable"},
        {"too steep", steep, {}, "walkable"},
        {"zero cell size", floorWith({}), zeroCell, "cellSize"},
        {"NaN slope", floorWith({}), nanSlope, "agentMaxSlope"},
        {"too big for one tile", tooBig, {}, "4096"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        EXPECT_EQ(NavMesh::build(c.geometry, c.settings), nullptr);
        ASSERT_EQ(log.lines.size(), 1u);
        EXPECT_NE(log.lines[0].find(c.says), std::string::npos) << log.lines[0];
    }
}

TEST(NavMeshTest, BadTrianglesAreLeftOutAndTheRestStillBuilds) {
    NavMeshGeometry g;
    addFloor(g, 10);
    const std::vector<Vec3> v{{0, 0, 0}, {0, 0, 1}, {1, 0, 0}, {kNaN, 0, 0}};
    EXPECT_EQ(g.addTriangles(v, {0, 1, 3, 0, 1, 7, 0, 1, 2, 0, 1}, kIdentity, true), 3u);  // NaN, index 7, stray pair
    EXPECT_EQ(g.addBox({0, 0, 0}, {kNaN, 1, 1}, kIdentity, false), 12u);
    EXPECT_EQ(g.addBox({0, 0, 0}, {1, -1, 1}, kIdentity, false), 12u);
    EXPECT_EQ(g.triangleCount(), 3u);
    EXPECT_NE(NavMesh::build(g, NavMeshBuildSettings{}), nullptr);
}

TEST(NavMeshTest, SourcesAreMovedByTheirWorldMatrix) {
    // The wall of size (2, 2, 12) turned a quarter about y runs along x, then
    // moved to z = 3: a walk along z = 0 is clear, one from z = 0 to z = 6 is not.
    NavMeshGeometry g;
    addFloor(g, 10);
    const Mat4 toWorld = glm::rotate(glm::translate(kIdentity, {0, 1, 3}), glm::radians(90.0f), Vec3(0, 1, 0));
    g.addBox({0, 0, 0}, kWall.size, toWorld, false);
    // A mirrored patch east of the floor, x from 10 to 14, still faces up.
    addFloor(g, 2, glm::scale(glm::translate(kIdentity, {12, 0, 0}), Vec3(-1, 1, 1)));
    auto mesh = NavMesh::build(g, NavMeshBuildSettings{});
    ASSERT_NE(mesh, nullptr);
    std::vector<Vec3> corners;
    ASSERT_TRUE(mesh->findPath(kWest, kEast, corners));
    EXPECT_NEAR(length(kWest, corners), 12.0f, 0.1f);
    ASSERT_TRUE(mesh->findPath({0, 0, 0}, {0, 0, 6}, corners));
    EXPECT_FALSE(walkEnters({0, 0, 0}, corners, Box{{0, 1, 3}, {12, 2, 2}}, kClearance));
    EXPECT_GT(length({0, 0, 0}, corners), 12.0f);
    EXPECT_TRUE(mesh->findPath(kEast, {12.5f, 0, 0}, corners));
}

TEST(NavMeshTest, TileDataRemakesTheSameMesh) {
    auto built = NavMesh::build(floorWith({kWall}), NavMeshBuildSettings{});
    ASSERT_NE(built, nullptr);
    auto again = NavMesh::fromTileData(built->tileData());
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->polygonCount(), built->polygonCount());
    std::vector<Vec3> a, b;
    ASSERT_TRUE(built->findPath(kWest, kEast, a));
    ASSERT_TRUE(again->findPath(kWest, kEast, b));
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) EXPECT_EQ(a[i], b[i]);

    LogCapture log;
    auto junk = std::make_shared<std::vector<unsigned char>>(built->tileData()->size(), 0x5a);
    EXPECT_EQ(NavMesh::fromTileData(junk), nullptr);
    EXPECT_EQ(NavMesh::fromTileData(nullptr), nullptr);
    EXPECT_EQ(log.lines.size(), 2u);
}

}  // namespace
