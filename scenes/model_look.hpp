// The game's models on scene objects: a model from the build's content/models
// (read once per engine), drawn by a mesh renderer, or for a creature by a
// skinned renderer posed by an animator on the same object.
#pragma once

#include <memory>
#include <string>

#include "engine/anim/animator.hpp"
#include "engine/core/game_object.hpp"
#include "engine/render/gltf_model.hpp"
#include "engine/render/mesh_renderer.hpp"

namespace scenes {

// models/<name>.glb of the game's content; a missing one is the placeholder box.
std::shared_ptr<const engine::GltfModel> gameModel(const std::string& name);

// A mesh renderer with the model's mesh and materials (shared with every other user).
engine::MeshRenderer& addModelLook(engine::GameObject& o, const engine::GltfModel& model);

// A skinned renderer and its animator with the model's skeleton; the caller adds the states.
engine::Animator& addSkinnedLook(engine::GameObject& o, const engine::GltfModel& model);

}  // namespace scenes
