// Navmeshes baked ahead of the game: the file format, a baked mesh used at
// scene load in place of Recast, and one that no longer fits its level (or is
// damaged) built afresh rather than used.
#include "engine/nav/baked_nav_mesh.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/nav/navigation_system.hpp"
#include "tests/engine/nav/nav_fixture.hpp"
#include "tests/support/content_root.hpp"
#include "tests/support/sim_run.hpp"

namespace {

using engine::BakedNavMesh;
using engine::NavMeshAgent;
using engine::Vec3;
using nav_test::Box;
using nav_test::flatDistance;

const Box kWall{{0, 1, 0}, {2, 2, 10}};
const Vec3 kStart{-8, 0, 0}, kGoal{8, 0, 0};

engine::SceneBuilder wallLevel(float wallX) {
    return nav_test::level(15, {Box{{wallX, 1, 0}, kWall.size}}, [](engine::Scene& s) { nav_test::addAgent(s, kStart); });
}

BakedNavMesh sampleBake() {
    BakedNavMesh b;
    b.fingerprint = 0x0123456789abcdefull;
    b.tile = std::make_shared<const std::vector<unsigned char>>(std::vector<unsigned char>{1, 2, 3, 4, 5});
    return b;
}

class BakedNavMeshTest : public nav_test::NavFixture {
protected:
    // What the build bakes: the mesh the system builds for the wall level (as scene 0).
    BakedNavMesh bakeWallLevel() {
        load(wallLevel(0), 0);
        runFrames(1);
        EXPECT_TRUE(nav->lastBuild().succeeded);
        return {nav->lastBuild().fingerprint, nav->navMesh()->tileData()};
    }
};

TEST_F(BakedNavMeshTest, ASceneLoadUsesTheBakedMeshOfItsLevelAndAgentsWalkIt) {
    const BakedNavMesh baked = bakeWallLevel();
    const int polygons = nav->lastBuild().polygons;
    // Scene 1 has no cached mesh of its own: only the baked one can spare the build.
    nav->useBakedNavMesh(1, baked);
    load(wallLevel(0), 1);
    runFrames(1);
    ASSERT_TRUE(nav->lastBuild().succeeded);
    EXPECT_TRUE(nav->lastBuild().fromBaked);
    EXPECT_EQ(nav->lastBuild().polygons, polygons);
    EXPECT_EQ(linesContaining("scene 1: loaded its baked navmesh"), 1u);
    EXPECT_EQ(linesContaining("scene 1: built its navmesh"), 0u);

    NavMeshAgent& agent = *scene().findObjectOfType<NavMeshAgent>();
    ASSERT_TRUE(agent.setDestination(kGoal));
    ASSERT_GT(runUntil([&] { return !agent.hasPath(); }, 15 * 60), 0);
    EXPECT_LT(flatDistance(agent.gameObject().transform().position(), kGoal), 0.1f);
}

struct UnfitCase {
    const char* name;
    float wallX;       // where scene 1's wall stands (the bake had it at 0)
    bool damageTile;   // the right fingerprint over bytes Detour refuses
    const char* line;  // what the load reports
};

class UnfitBakeTest : public BakedNavMeshTest, public ::testing::WithParamInterface<UnfitCase> {};

TEST_P(UnfitBakeTest, IsNeverUsedAndTheSceneBuildsItsOwnMesh) {
    const UnfitCase& c = GetParam();
    BakedNavMesh baked = bakeWallLevel();
    if (c.damageTile) baked.tile = std::make_shared<const std::vector<unsigned char>>(baked.tile->size(), 0xAB);
    nav->useBakedNavMesh(1, baked);
    load(wallLevel(c.wallX), 1);
    runFrames(1);
    ASSERT_TRUE(nav->lastBuild().succeeded);
    EXPECT_FALSE(nav->lastBuild().fromBaked);
    EXPECT_EQ(linesContaining(c.line), 1u);
    EXPECT_EQ(linesContaining("scene 1: built its navmesh"), 1u);
    Vec3 out;
    EXPECT_FALSE(nav->navMesh()->samplePosition({c.wallX, 0, 0}, 0.5f, out));  // the wall is where this level has it
    EXPECT_TRUE(nav->navMesh()->samplePosition({c.wallX == 0 ? 3.0f : 0.0f, 0, 0}, 0.5f, out));
}

INSTANTIATE_TEST_SUITE_P(Cases, UnfitBakeTest,
                         ::testing::Values(UnfitCase{"LevelEdited", 3, false, "made from other sources or settings"},
                                           UnfitCase{"TileDamaged", 0, true, "not a Detour tile"}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(BakedNavMeshFile, WritesAndReadsBackTheFingerprintAndTile) {
    testing_support::TempDir dir;
    testing_support::ContentRoot content;
    const BakedNavMesh b = sampleBake();
    ASSERT_TRUE(b.write(dir.path / "level.bin"));
    EXPECT_FALSE(std::filesystem::exists(dir.path / "level.bin.partial"));
    const auto back = BakedNavMesh::read(content.name(dir.path / "level.bin"));
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->fingerprint, b.fingerprint);
    EXPECT_EQ(*back->tile, *b.tile);
}

TEST(BakedNavMeshFile, RefusesBytesThatAreNotAWholeBakedMesh) {
    const std::vector<unsigned char> good = sampleBake().encode();
    auto with = [&](size_t at, unsigned char v) {
        auto b = good;
        b[at] = v;
        return b;
    };
    const struct {
        const char* name;
        std::vector<unsigned char> bytes;
    } cases[] = {
        {"empty", {}},
        {"header only, cut", std::vector<unsigned char>(good.begin(), good.begin() + 10)},
        {"another magic", with(0, 'X')},
        {"another version", with(4, 2)},
        {"tile cut short", std::vector<unsigned char>(good.begin(), good.end() - 1)},
        {"bytes after the tile", [&] { auto b = good; b.push_back(0); return b; }()},
        {"no tile", [&] { BakedNavMesh e = sampleBake(); e.tile.reset(); return e.encode(); }()},
    };
    for (const auto& c : cases) {
        testing_support::LogCapture log;
        EXPECT_FALSE(BakedNavMesh::decode(c.bytes, "test.bin").has_value()) << c.name;
        EXPECT_TRUE(log.contains("navmesh: test.bin")) << c.name;
    }
    EXPECT_TRUE(BakedNavMesh::decode(good, "test.bin").has_value());
    testing_support::LogCapture log;
    EXPECT_FALSE(BakedNavMesh::read("nonexistent/level.bin").has_value());
    EXPECT_TRUE(log.contains("no baked navmesh at nonexistent/level.bin"));
}

// The build bakes the authored levels; their scenes load those meshes, which
// proves the bake and the scene see the same sources.
TEST(BakedLevels, TheShooterAndTheTestRoomLoadTheMeshesBakedByTheBuild) {
    testing_support::TempDir dir;
    testing_support::LogCapture log;
    testing_support::SimRun sim(dir.path);
    ASSERT_EQ(sim.run("load 3\nframes 2\nload 90\nframes 2\n"), 0);
    EXPECT_TRUE(log.contains("navmesh: scene 3: loaded its baked navmesh")) << log.text();
    EXPECT_TRUE(log.contains("navmesh: scene 90: loaded its baked navmesh")) << log.text();
    EXPECT_FALSE(log.contains("built its navmesh")) << log.text();
}

}  // namespace
