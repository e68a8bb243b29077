// Authoring helpers for 3D scene content: static boxes that are drawn,
// collide and shape the navmesh, and the first-person player rig.
#pragma once

#include <memory>
#include <string>

#include "engine/core/scene.hpp"
#include "engine/render/material.hpp"

namespace scenes {

// A box of `size` centred at `position`: a renderer, a static collider and navmesh
// geometry (walkable for floors, an obstacle otherwise).
engine::GameObject& staticBox(engine::Scene& s, const std::string& name, const engine::Vec3& position,
                              const engine::Vec3& size, std::shared_ptr<engine::Material> material,
                              bool walkable = false, engine::Transform* parent = nullptr);

std::shared_ptr<engine::Material> material(const std::string& name, const engine::Vec4& color);

}  // namespace scenes
