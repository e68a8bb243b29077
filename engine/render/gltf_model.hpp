// Models read from glTF 2.0 files (.glb or .gltf): one mesh with a sub-mesh
// and a material per primitive, and, for a skinned model, its skeleton and
// animation clips. The engine's ModelCache reads each file once and shares it.
//
// glTF is right-handed; the engine is left-handed with +X to the right, so a
// model is mirrored across X as it is read (glTF's +Z front stays +Z).
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/skeletal_clip.hpp"
#include "engine/anim/skeleton.hpp"
#include "engine/core/engine.hpp"
#include "engine/render/material.hpp"
#include "engine/render/mesh.hpp"

namespace engine {

struct GltfModel {
    std::string source;  // the file, for debug lines
    std::shared_ptr<Mesh> mesh;
    std::vector<std::shared_ptr<Material>> materials;  // one per sub-mesh
    std::shared_ptr<const Skeleton> skeleton;           // null unless skinned
    std::map<std::string, std::shared_ptr<const SkeletalClip>> clips;
    bool placeholder = false;  // the file could not be used: a small grey box stands in

    // Null, with a debug line naming the model, when it has no clip of that name.
    std::shared_ptr<const SkeletalClip> clip(const std::string& name) const;
};

// Reads a model by its content name ("models/grisk.glb"). A missing or broken file, or one with nothing drawable,
// gives the placeholder and one debug line saying why; never throws.
GltfModel readGltf(const std::string& name);

// The models of an engine, each file read once (by its content name).
class ModelCache final : public System {
public:
    static ModelCache& install(Engine& engine);
    ModelCache(const ModelCache&) = delete;
    ModelCache& operator=(const ModelCache&) = delete;

    std::shared_ptr<const GltfModel> load(const std::string& name);
    size_t size() const { return models_.size(); }
    // Forgets the models (memory is short): those in use live on with their
    // users, the rest go; the next load reads its file again.
    void clear() { models_.clear(); }

private:
    ModelCache() = default;
    std::map<std::string, std::shared_ptr<const GltfModel>> models_;
};

}  // namespace engine
