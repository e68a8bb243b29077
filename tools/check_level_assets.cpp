// Fails the build when a level file names a model or a texture that none of
// the generators made: a level must never reach a player with a box or a
// checker standing in for something its author meant.
//
//   grisk-check-level-assets CONTENT_DIR STAMP LEVEL.json...
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "scenes/level_file.hpp"

namespace {

namespace fs = std::filesystem;

// Each name missing from the folder, printed once for the file that names it.
int missing(const fs::path& level, const fs::path& folder, const std::set<std::string>& names, const char* what,
            const char* extension) {
    int n = 0;
    for (const std::string& name : names)
        if (!fs::is_regular_file(folder / (name + extension))) {
            std::fprintf(stderr, "grisk-check-level-assets: %s names the %s \"%s\", which no tool makes (%s)\n",
                         level.c_str(), what, name.c_str(), (folder / (name + extension)).c_str());
            ++n;
        }
    return n;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: grisk-check-level-assets CONTENT_DIR STAMP LEVEL.json...\n");
        return 2;
    }
    const fs::path content = argv[1];
    int faults = 0;
    for (int i = 3; i < argc; ++i) {
        const fs::path file = argv[i];
        if (!fs::is_regular_file(file)) {
            std::fprintf(stderr, "grisk-check-level-assets: no level file %s\n", file.c_str());
            ++faults;
            continue;
        }
        // The level as written in the source tree: read here, not through the
        // game's content folder, which names files only relative to itself.
        std::ifstream in(file);
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const scenes::Level level = scenes::parseLevel(file.string(), text);
        if (level.pieces.empty()) {
            std::fprintf(stderr, "grisk-check-level-assets: %s has no pieces (unreadable?)\n", file.c_str());
            ++faults;
        }
        std::set<std::string> models, textures;
        for (const scenes::LevelPiece& p : level.pieces)
            for (const std::string* m : {&p.model, &p.look})
                if (!m->empty()) models.insert(*m);
        for (const auto& [name, surface] : level.surfaces) {
            if (!surface.texture.empty()) textures.insert(surface.texture);
            if (!surface.normalMap.empty()) textures.insert(surface.normalMap);
        }
        faults += missing(file, content / "models", models, "model", ".glb");
        faults += missing(file, content / "textures", textures, "texture", ".png");
    }
    if (faults > 0) return 1;
    std::ofstream(argv[2]) << "every model and texture the levels name is made\n";
    return 0;
}
