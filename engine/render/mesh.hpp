// Which geometry a MeshRenderer draws. For now a mesh is a kind (the built-in
// shapes, or custom geometry loaded later) plus its bounds in its own space,
// which is all culling needs.
#pragma once

#include <memory>
#include <string>

#include "engine/render/aabb.hpp"

namespace engine {

struct Mesh {
    enum class Kind { Box, Plane, Cylinder, Sphere, Custom };

    std::string name;
    Kind kind = Kind::Custom;
    Aabb bounds;

    // The built-in shapes, centred on the origin: a 1 m cube; a 10 m square
    // on the XZ plane; a cylinder 2 m tall, 1 m across, along Y; a 1 m sphere.
    static std::shared_ptr<Mesh> box();
    static std::shared_ptr<Mesh> plane();
    static std::shared_ptr<Mesh> cylinder();
    static std::shared_ptr<Mesh> sphere();
    static std::shared_ptr<Mesh> custom(std::string name, const Aabb& bounds);
};

}  // namespace engine
