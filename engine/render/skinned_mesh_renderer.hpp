// Draws a skinned mesh in the pose an Animator keeps: each vertex moved by
// its joints' bone matrices. Without an animator (or one without a skeleton
// of the mesh's size) the mesh is drawn as it was bound. The GL renderer
// draws every renderer of one mesh and material in one instanced call, each
// with its own pose.
#pragma once

#include <memory>
#include <vector>

#include "engine/anim/animator.hpp"
#include "engine/core/handle.hpp"
#include "engine/render/mesh.hpp"
#include "engine/render/renderer.hpp"

namespace engine {

class SkinnedMeshRenderer : public Renderer {
public:
    // Limbs reach past the bound pose's box when they swing; culling keeps this much room.
    static constexpr float kPoseMargin = 0.35f;

    std::shared_ptr<Mesh> mesh;
    Handle<Animator> animator;

    Aabb localBounds() const override;
    bool hasGeometry() const override { return mesh != nullptr; }
    // Has the animator work out its pose.
    void prepareToDraw() override;

    // The bone matrices to draw with, or null for the bound pose.
    const std::vector<Mat4>* boneMatrices() const;
};

}  // namespace engine
