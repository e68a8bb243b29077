// Bakes a level's navmesh at build time: loads levels/<name>.json into a scene
// of its own, lets the navigation system build the mesh from the level's
// sources exactly as a scene load does, and writes the tile with the
// fingerprint of those sources, for the game to load instead of building.
//
//   grisk-bake-navmesh LEVEL.json OUT.bin
#include <cstdio>
#include <filesystem>
#include <memory>

#include "engine/core/clock.hpp"
#include "engine/core/content.hpp"
#include "engine/core/engine.hpp"
#include "engine/nav/baked_nav_mesh.hpp"
#include "engine/nav/navigation_system.hpp"
#include "scenes/level_builder.hpp"
#include "scenes/level_file.hpp"

namespace {

// The scene index is only a key of the system's cache here; the fingerprint
// does not depend on it.
constexpr int kBakeScene = 0;

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: grisk-bake-navmesh LEVEL.json OUT.bin\n");
        return 2;
    }
    const std::filesystem::path levelFile = argv[1];
    const std::filesystem::path out = argv[2];

    engine::Engine engine(std::make_unique<engine::ManualClock>());
    engine::NavigationSystem& navigation = engine::NavigationSystem::install(engine);
    // The level is read as the game reads it, by its name in its content folder.
    engine::Content::setRoot(levelFile.parent_path());
    const scenes::Level level = scenes::loadLevel(levelFile.filename().string());
    engine.registerScene(kBakeScene, [&level](engine::Scene& s) { scenes::buildLevel(s, level); });
    engine.loadSceneNow(kBakeScene);
    engine.frame();  // the system builds at the first frame's input stage

    const auto& report = navigation.lastBuild();
    const engine::NavMesh* mesh = navigation.navMesh();
    if (!report.succeeded || !mesh) {
        std::fprintf(stderr, "grisk-bake-navmesh: %s: no navmesh could be built from its sources\n", argv[1]);
        return 1;
    }
    std::error_code ec;
    std::filesystem::create_directories(out.parent_path(), ec);
    if (!engine::BakedNavMesh{report.fingerprint, mesh->tileData()}.write(out)) {
        std::fprintf(stderr, "grisk-bake-navmesh: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
