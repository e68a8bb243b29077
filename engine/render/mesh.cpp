/*
 * Makes meshes that hold just a name, a kind and bounds; no vertices or indices are set here. Each
 * call returns a new object, so changing one box's name or bounds leaves other boxes alone.
 */
#include "engine/render/mesh.hpp"

namespace engine {

namespace {
std::shared_ptr<Mesh> make(std::string name, Mesh::Kind kind, const Vec3& size) {
    auto m = std::make_shared<Mesh>();
    m->name = std::move(name);
    m->kind = kind;
    m->bounds = Aabb::fromCenterSize(Vec3(0), size);
    return m;
}
}  // namespace

std::shared_ptr<Mesh> Mesh::box() { return make("Box", Kind::Box, Vec3(1)); }
// The bounds are flat, with zero height: y runs from 0 to 0.
std::shared_ptr<Mesh> Mesh::plane() { return make("Plane", Kind::Plane, Vec3(10, 0, 10)); }
std::shared_ptr<Mesh> Mesh::cylinder() { return make("Cylinder", Kind::Cylinder, Vec3(1, 2, 1)); }
std::shared_ptr<Mesh> Mesh::sphere() { return make("Sphere", Kind::Sphere, Vec3(1)); }

std::shared_ptr<Mesh> Mesh::custom(std::string name, const Aabb& bounds) {
    auto m = std::make_shared<Mesh>();
    m->name = std::move(name);
    m->kind = Kind::Custom;
    m->bounds = bounds;
    return m;
}

}  // namespace engine
