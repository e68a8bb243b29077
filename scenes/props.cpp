/*
 * Builds level pieces as one object whose scale is the box's size, so the drawn mesh, the collider
 * and the navmesh shape share a single transform.
 */
#include "scenes/props.hpp"

#include "engine/nav/nav_mesh_source.hpp"
#include "engine/physics/box_collider.hpp"
#include "engine/render/mesh.hpp"
#include "engine/render/mesh_renderer.hpp"

namespace scenes {

std::shared_ptr<engine::Material> material(const std::string& name, const engine::Vec4& color) {
    auto m = engine::Material::create(name);
    m->color = color;
    return m;
}

engine::GameObject& staticBox(engine::Scene& s, const std::string& name, const engine::Vec3& position,
                              const engine::Vec3& size, std::shared_ptr<engine::Material> mat, bool walkable,
                              engine::Transform* parent) {
    engine::GameObject& o = s.createObject(name, parent);
    o.transform().setPosition(position);
    o.transform().setLocalScale(size);
    auto& r = o.addComponent<engine::MeshRenderer>();
    r.mesh = engine::Mesh::box();
    r.materials = {std::move(mat)};
    o.addComponent<engine::BoxCollider>();
    // A unit box, because the object's scale already holds the size; passing size here too would
    // count it twice.
    o.addComponent<engine::NavMeshSource>().setBox({1, 1, 1}, {0, 0, 0}, walkable);
    return o;
}

}  // namespace scenes
