// A level as data: the pieces, markers, lights, fog and settings a scene is
// made of, read from a JSON file under content/levels/. A bad or missing field
// never stops the read: it gets one debug line naming the file and the field,
// and a default.
#pragma once

#include <filesystem>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/math.hpp"
#include "engine/render/light.hpp"

namespace scenes {

// One object of the level's geometry. `position` and `rotation` are in the
// parent's space (the level's when there is none); `size` is the local scale,
// so a box mesh and a collider of the default size both fill it.
struct LevelPiece {
    enum class Mesh { None, Box, Plane, Cylinder, Sphere };
    enum class Collider { None, Solid, Trigger };
    enum class NavMesh { None, Walkable, Obstacle };

    std::string name;
    std::string parent;  // an earlier piece's name; empty: none
    engine::Vec3 position{0, 0, 0};
    engine::Vec3 rotation{0, 0, 0};  // Euler degrees
    engine::Vec3 size{1, 1, 1};
    Mesh mesh = Mesh::Box;
    // A generated model's name (content/models/<model>.glb), drawn instead of
    // `mesh` at the piece's size; empty: none. Only a plain name is taken.
    std::string model;
    // A generated model drawn instead of `mesh` on a child of the piece
    // ("<name>Look"), turned by `lookRotation` and stretched to fill the
    // piece's box; the piece keeps its collider and navmesh. Empty: none.
    std::string look;
    engine::Vec3 lookRotation{0, 0, 0};  // Euler degrees; quarter turns keep the fit exact
    std::string material;  // a key of Level::materials; empty: the default look (a model's own)
    Collider collider = Collider::None;
    engine::Vec3 colliderSize{1, 1, 1};  // in the piece's own (scaled) space
    NavMesh navMesh = NavMesh::None;
    bool active = true;
};

// A named point the game code places things at, gathered into groups
// ("PowerUpPlace", "GriskSpawnArea", ...) in file order.
struct LevelMarker {
    std::string group;
    std::string name;
    engine::Vec3 position{0, 0, 0};
    engine::Vec3 rotation{0, 0, 0};
};

struct LevelLight {
    std::string name;
    std::string parent;  // a piece's name, so the light goes and comes with it; empty: none
    engine::Light::Type type = engine::Light::Type::Point;
    engine::Vec4 color{1, 1, 1, 1};
    float intensity = 1;
    float range = 10;
    float spotAngle = 30;
    engine::Vec3 position{0, 0, 0};
    engine::Vec3 rotation{0, 0, 0};
};

struct LevelFog {
    bool enabled = true;
    engine::Vec4 color{0.5f, 0.5f, 0.5f, 1};
    float start = 0;
    float end = 300;
};

// The game's own numbers for this level (speeds, radii, model sizes): numbers
// and three-number vectors by name. Asking for one the file lacks, or one
// below `atLeast` (every part of a vector), gives the caller's fallback and a
// debug line.
class LevelSettings {
public:
    std::string source;
    std::map<std::string, float> numbers;
    std::map<std::string, engine::Vec3> vectors;

    float number(const std::string& name, float fallback, float atLeast = -kUnbounded) const;
    engine::Vec3 vector(const std::string& name, const engine::Vec3& fallback, float atLeast = -kUnbounded) const;

    static constexpr float kUnbounded = std::numeric_limits<float>::infinity();
};

// What a material has besides its colour: textures by name (from the build's
// content/textures/), metres a texture repeats over (0: the mesh's own
// coordinates), how rough it is, what light it gives of its own.
struct LevelSurface {
    std::string texture;
    std::string normalMap;
    float tiling = 0;
    float roughness = 1;
    engine::Vec3 emission{0, 0, 0};  // light of its own: a moonlit pane, a lit crack under a door
};

struct Level {
    std::string source;  // the file name, for debug lines
    std::map<std::string, engine::Vec4> materials;  // name -> colour
    std::map<std::string, LevelSurface> surfaces;   // name -> its textures, for materials written as objects
    std::vector<LevelPiece> pieces;
    std::vector<LevelMarker> markers;
    std::vector<LevelLight> lights;
    std::optional<LevelFog> fog;            // absent: the scene's fog is left alone
    std::optional<engine::Vec4> ambient;    // absent: the scene's ambient is left alone
    LevelSettings settings;

    // Null when there is no piece or marker of that name; valid while the level lives.
    const LevelPiece* piece(const std::string& name) const;
    const LevelMarker* marker(const std::string& name) const;
    // The group's markers, in file order (copies, so a temporary level will do).
    std::vector<LevelMarker> markersIn(const std::string& group) const;
};

// Reads a level from JSON text; `source` names it in debug lines.
Level parseLevel(const std::string& source, const std::string& text);
// Reads a level file by its content name ("levels/story.json"); an unreadable
// file gives an empty level and one debug line.
Level loadLevel(const std::string& name);

}  // namespace scenes
