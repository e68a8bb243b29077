// Draws a mesh with its material slots (one per sub-mesh).
#pragma once

#include <memory>

#include "engine/render/mesh.hpp"
#include "engine/render/renderer.hpp"

namespace engine {

class MeshRenderer : public Renderer {
public:
    std::shared_ptr<Mesh> mesh;

    Aabb localBounds() const override { return mesh ? mesh->bounds : Aabb{}; }
    bool hasGeometry() const override { return mesh != nullptr; }
};

}  // namespace engine
