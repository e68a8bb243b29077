// The game's unskinned models: the five weapons, crates and boxes, the story's
// and survival's props, and modular wall and floor pieces. Each is built by
// name into a ModelKit; the origin is where the object stands (the floor under
// it, or a gun's grip).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "tools/models/model_kit.hpp"

namespace tools {

struct ModelRecipe {
    std::string name;  // the file is name + ".glb"
    std::function<void(ModelKit&)> build;
};

const std::vector<ModelRecipe>& propRecipes();

}  // namespace tools
