// A full-screen pass drawn with a material over what the camera sees: the
// hook for the game's own image effects, which set the material and drive
// its fields. Without a material the pass is skipped.
#pragma once

#include <memory>

#include "engine/render/material.hpp"
#include "engine/render/screen_effect.hpp"

namespace engine {

class FullScreenPass : public ScreenEffect {
public:
    std::shared_ptr<Material> material;
};

}  // namespace engine
