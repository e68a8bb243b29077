// What the renderer draws of a frame, gathered without a GPU: the main
// camera's view; the visible mesh renderers' sub-meshes grouped by geometry,
// sub-mesh and material, opaque groups before see-through ones, their world
// matrices in one run (skinned ones with their bone matrices); the
// lights (at most kMaxLights, in creation order; when there are more, those
// that reach what the camera sees, the nearest first); and the scene's fog and
// ambient light; the visible world sprites, far to near. Walks the engine's
// render lists, never the scene.
#pragma once

#include <compare>
#include <cstdint>
#include <cstddef>
#include <string>
#include <vector>

#include "engine/core/math.hpp"
#include "engine/render/light.hpp"
#include "engine/render/mesh.hpp"

namespace engine {

class Engine;
class Transform;
struct Material;

// Which vertex data a mesh needs: the built-in shapes share theirs by kind,
// a custom mesh has its own.
struct GeometryKey {
    Mesh::Kind kind = Mesh::Kind::Box;
    const Mesh* custom = nullptr;  // set for Kind::Custom only

    static GeometryKey of(const Mesh& mesh) {
        return {mesh.kind, mesh.kind == Mesh::Kind::Custom ? &mesh : nullptr};
    }
    auto operator<=>(const GeometryKey&) const = default;
};

struct RenderBatch {
    GeometryKey geometry;
    const Mesh* mesh = nullptr;
    const Material* material = nullptr;
    bool transparent = false;
    size_t firstInstance = 0, instanceCount = 0;  // into RenderList::instances
    uint32_t subMesh = 0;   // which run of the mesh's indices
    bool skinned = false;   // instances carry a pose: see RenderList::palettes
};

struct LightData {
    Light::Type type = Light::Type::Point;
    Vec3 position{0};
    Vec3 direction{0, 0, 1};
    Vec3 color{0};  // times the intensity
    Vec3 linearColor{0};  // the same in linear light, as the shaders add it up
    float range = 0;
    float cosHalfAngle = 1;  // spot lights: the cosine of half the cone
    float cosInnerHalfAngle = 1;  // spot lights: where the soft edge starts
    float spotAngle = 0;  // degrees across
    bool shadows = false;
};

// A world sprite: a quad in its object's XY plane, size × its scale, facing -Z.
struct SpriteDraw {
    Mat4 world{1.0f};
    const std::string* sprite = nullptr;
    Vec4 color{1};
    Vec2 size{1, 1};
    float distance = 0;  // from the eye, for drawing far to near
};

struct RenderList {
    static constexpr size_t kMaxLights = 8;

    bool hasCamera = false;
    Vec4 background{0, 0, 0, 1};
    Mat4 viewProjection{1.0f};
    Vec3 eye{0};
    Vec3 viewDirection{0, 0, 1};

    std::vector<RenderBatch> batches;
    std::vector<Mat4> instances;
    // Skinned instances only: where the instance's bone matrices start in
    // `bones` (parallel to `instances`, 0 for the others). Each skinned
    // renderer's matrices are stored once, however many sub-meshes it has.
    std::vector<float> palettes;
    std::vector<Mat4> bones;
    std::vector<LightData> lights;
    std::vector<SpriteDraw> sprites;

    Vec3 ambient{0};
    bool fog = false;  // only when its distances are numbers
    Vec3 fogColor{0};
    float fogStart = 0, fogEnd = 0;

    // Working space of collectRenderList, kept so a steady frame allocates nothing.
    struct Drawn {
        bool transparent;
        bool skinned;
        GeometryKey geometry;
        uint32_t subMesh;
        const Material* material;
        const Mesh* mesh;
        const Transform* transform;
        size_t palette;  // into bones, for a skinned one
    };
    std::vector<Drawn> drawn;
    struct LightCandidate {
        LightData light;
        bool reaches;    // directional, or its range touches the camera's view
        float distance;  // from the eye to the edge of its range, 0 when inside
        size_t order;    // creation order
    };
    std::vector<LightCandidate> lightCandidates;
};

// Refills `out` (keeping its storage) from the engine's loaded scene.
void collectRenderList(Engine& engine, RenderList& out);

}  // namespace engine
