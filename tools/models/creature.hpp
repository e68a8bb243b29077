// The Grisk as the models program builds it: a skinned creature with its clips
// (walk, run, bite, hit, fall, die).
#pragma once

#include "tools/models/model_kit.hpp"

namespace tools {

void buildGrisk(ModelKit& kit);

}  // namespace tools
