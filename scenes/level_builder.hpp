// Puts a level's pieces, lights and markers into a scene and sets its fog and
// ambient light, then hands the objects back by name, so the scene builder
// only wires components to them.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "engine/core/scene.hpp"
#include "scenes/level_file.hpp"

namespace scenes {

// What a level made. The pointers are for the scene builder that asked; they
// are not kept (objects may be destroyed once the scene runs).
struct BuiltLevel {
    std::string source;
    std::map<std::string, engine::GameObject*> objects;  // pieces, lights and markers
    std::map<std::string, std::vector<engine::GameObject*>> groups;  // marker objects, in file order

    // Null, with a debug line, when the level made no object of that name.
    engine::GameObject* find(const std::string& name) const;
    // The group's marker objects; empty, with a debug line, when it has none.
    std::vector<engine::GameObject*> group(const std::string& name) const;
};

BuiltLevel buildLevel(engine::Scene& scene, const Level& level);

}  // namespace scenes
