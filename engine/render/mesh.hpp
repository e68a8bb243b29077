// Which geometry a MeshRenderer draws: a kind (a built-in shape, or custom
// geometry such as an imported model's) and its bounds in its own space, which
// is all culling needs. Custom geometry carries its vertices and triangles,
// split into sub-meshes that each take one of the renderer's material slots,
// and, when skinned, up to four joints per vertex.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/aabb.hpp"

namespace engine {

struct MeshVertex {
    Vec3 position{0};
    Vec3 normal{0, 1, 0};
    Vec2 uv{0};
};

// Which joints of the skeleton move a vertex, and how much (weights sum to 1).
struct VertexSkin {
    std::array<uint8_t, 4> joints{};
    Vec4 weights{1, 0, 0, 0};
};

// A run of `indices` drawn with one material slot.
struct SubMesh {
    uint32_t firstIndex = 0;
    uint32_t indexCount = 0;
};

struct Mesh {
    enum class Kind { Box, Plane, Cylinder, Sphere, Custom };
    // The most joints a skinned mesh may use; the renderer's bone storage has room for this many.
    static constexpr size_t kMaxJoints = 64;

    std::string name;
    Kind kind = Kind::Custom;
    Aabb bounds;

    // Custom geometry; empty for the built-in shapes (and for a custom mesh
    // that is only bounds, drawn as its box).
    std::vector<MeshVertex> vertices;
    std::vector<uint32_t> indices;  // triangles
    std::vector<SubMesh> subMeshes;  // empty: all of `indices` in slot 0
    std::vector<VertexSkin> skin;    // one per vertex when skinned, else empty

    bool hasVertices() const { return !vertices.empty() && !indices.empty(); }
    bool skinned() const { return !skin.empty() && skin.size() == vertices.size(); }
    size_t subMeshCount() const { return subMeshes.empty() ? 1 : subMeshes.size(); }

    // The built-in shapes, centred on the origin: a 1 m cube; a 10 m square
    // on the XZ plane; a cylinder 2 m tall, 1 m across, along Y; a 1 m sphere.
    static std::shared_ptr<Mesh> box();
    static std::shared_ptr<Mesh> plane();
    static std::shared_ptr<Mesh> cylinder();
    static std::shared_ptr<Mesh> sphere();
    static std::shared_ptr<Mesh> custom(std::string name, const Aabb& bounds);
};

}  // namespace engine
