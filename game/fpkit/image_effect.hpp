// Runs the camera's finished image through a material: a full-screen pass
// on the camera it sits on.
#pragma once

#include <memory>

#include "engine/core/component.hpp"
#include "engine/render/material.hpp"

namespace game {

class ImageEffect : public engine::Component {
public:
    std::shared_ptr<engine::Material> mat;

    void onEnable() override;
    void onDisable() override;
};

}  // namespace game
