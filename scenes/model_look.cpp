/*
 * Loads named glb models through the current engine's model cache and puts them on scene objects,
 * either with a plain mesh renderer or with an animator and a skinned renderer tied to it.
 */
#include "scenes/model_look.hpp"

#include "engine/core/engine.hpp"
#include "engine/render/skinned_mesh_renderer.hpp"
#include "scenes/game_content.hpp"

namespace scenes {

std::shared_ptr<const engine::GltfModel> gameModel(const std::string& name) {
    return engine::ModelCache::install(engine::Engine::current())
        .load("models/" + name + ".glb");
}

engine::MeshRenderer& addModelLook(engine::GameObject& o, const engine::GltfModel& model) {
    auto& r = o.addComponent<engine::MeshRenderer>();
    r.mesh = model.mesh;
    r.materials = model.materials;
    return r;
}

engine::Animator& addSkinnedLook(engine::GameObject& o, const engine::GltfModel& model) {
    auto& animator = o.addComponent<engine::Animator>();
    // A model without a skeleton still gets its animator, which is then left with none set.
    if (model.skeleton) animator.setSkeleton(model.skeleton);
    auto& r = o.addComponent<engine::SkinnedMeshRenderer>();
    r.mesh = model.mesh;
    r.materials = model.materials;
    r.animator = animator;
    return animator;
}

}  // namespace scenes
