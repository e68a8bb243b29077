// grisk-make-models OUT_DIR: writes every model of the game, built from code,
// as OUT_DIR/<name>.glb. Run by the build; nothing in it is drawn by hand.
#include <filesystem>
#include <iostream>

#include "tools/models/creature.hpp"
#include "tools/models/forest.hpp"
#include "tools/models/furniture.hpp"
#include "tools/models/glb_writer.hpp"
#include "tools/models/props.hpp"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: grisk-make-models OUT_DIR\n";
        return 2;
    }
    const std::filesystem::path dir = argv[1];
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    std::vector<tools::ModelRecipe> recipes = tools::propRecipes();
    for (const tools::ModelRecipe& r : tools::furnitureRecipes()) recipes.push_back(r);
    for (const tools::ModelRecipe& r : tools::forestRecipes()) recipes.push_back(r);
    recipes.push_back({"grisk", tools::buildGrisk});
    for (const tools::ModelRecipe& r : recipes) {
        tools::ModelKit kit;
        r.build(kit);
        std::string error;
        if (!tools::writeGlb(kit, r.name, dir / (r.name + ".glb"), error)) {
            std::cerr << "grisk-make-models: " << error << "\n";
            return 1;
        }
    }
    return 0;
}
