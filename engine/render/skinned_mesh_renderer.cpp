/*
 * Pads a skinned mesh's bounds to leave room for movement, and passes on the animator's matrices
 * only when their number can be drawn.
 */
#include "engine/render/skinned_mesh_renderer.hpp"

namespace engine {

Aabb SkinnedMeshRenderer::localBounds() const {
    if (!mesh) return {};
    // A side 2 long grows by 0.7 at both ends, to 3.4.
    const Vec3 grow = mesh->bounds.size() * kPoseMargin;
    return {mesh->bounds.min - grow, mesh->bounds.max + grow};
}

void SkinnedMeshRenderer::prepareToDraw() {
    if (const Animator* a = animator.get()) a->boneMatrices();
}

const std::vector<Mat4>* SkinnedMeshRenderer::boneMatrices() const {
    const Animator* a = animator.get();
    if (!a || !mesh || !mesh->skinned()) return nullptr;
    const std::vector<Mat4>& bones = a->boneMatrices();
    if (bones.empty() || bones.size() > Mesh::kMaxJoints) return nullptr;
    return &bones;
}

}  // namespace engine
