// The other world's forest, modelled in code: a few kinds of tree, each
// standing at its origin with its trunk along +Y, and the ground cover under
// them. Few parts and one material per part kind, so hundreds of them draw
// as a handful of instanced batches.
#pragma once

#include <vector>

#include "tools/models/props.hpp"

namespace tools {

const std::vector<ModelRecipe>& forestRecipes();

}  // namespace tools
