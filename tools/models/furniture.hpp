// The house's furniture, modelled in code: each stands on the floor at its
// origin, centred, its front towards +Z, at about the size of the piece it
// dresses (a level stretches it to fill the piece's box exactly).
#pragma once

#include <vector>

#include "tools/models/props.hpp"

namespace tools {

const std::vector<ModelRecipe>& furnitureRecipes();

}  // namespace tools
