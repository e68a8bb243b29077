#include "scenes/level_builder.hpp"

#include <vector>

#include "engine/core/debug.hpp"
#include "engine/nav/nav_mesh_source.hpp"
#include "engine/physics/box_collider.hpp"
#include "engine/render/light.hpp"
#include "engine/render/mesh.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "scenes/model_look.hpp"
#include "engine/render/render_settings.hpp"
#include "scenes/props.hpp"

namespace scenes {

namespace {

std::shared_ptr<engine::Mesh> meshOf(LevelPiece::Mesh kind) {
    switch (kind) {
        case LevelPiece::Mesh::Box: return engine::Mesh::box();
        case LevelPiece::Mesh::Plane: return engine::Mesh::plane();
        case LevelPiece::Mesh::Cylinder: return engine::Mesh::cylinder();
        case LevelPiece::Mesh::Sphere: return engine::Mesh::sphere();
        case LevelPiece::Mesh::None: break;
    }
    // Null means nothing to draw, and buildLevel then adds no renderer: a piece can be just a
    // collider, a navmesh source or a parent for others.
    return nullptr;
}

// Both values are local, so for an object with a parent they count from the parent.
void place(engine::GameObject& o, const engine::Vec3& position, const engine::Vec3& rotation) {
    o.transform().setLocalPosition(position);
    o.transform().setLocalEulerAngles(rotation);
}

// On a piece's look: what the camera sees of the piece is the look's
// renderer, so its visibility reports are the piece's, handed on to the
// piece's own components (a prop that waits to be seen before it offers its
// action).
class LookVisibility final : public engine::Component {
public:
    void onBecameVisible() override { forward(true); }
    void onBecameInvisible() override { forward(false); }

private:
    void forward(bool visible) {
        engine::Transform* parent = transform().parent();
        if (!parent) return;
        // Handles: a report may add or remove components. The list is kept,
        // so a look coming into view and going out again allocates nothing.
        receivers_.clear();
        for (auto& c : parent->gameObject().components()) receivers_.emplace_back(c.get());
        for (auto& h : receivers_) {
            engine::Component* c = h.get();
            if (!c || !c->isActiveAndEnabled()) continue;
            if (visible)
                c->onBecameVisible();
            else
                c->onBecameInvisible();
        }
    }

    std::vector<engine::Handle<engine::Component>> receivers_;
};

// The piece's look: its model on a child, turned as asked and stretched so
// its bounds fill the piece's unit box, which the piece's size then scales.
void fittedLook(engine::Scene& scene, engine::GameObject& piece, const LevelPiece& p) {
    const auto model = gameModel(p.look);
    engine::GameObject& look = scene.createObject(p.name + "Look", &piece.transform());
    addModelLook(look, *model);
    look.addComponent<LookVisibility>();
    const engine::Aabb bounds = model->mesh ? model->mesh->bounds : engine::Aabb{};
    const engine::Vec3 scale = engine::Vec3(1) / glm::max(bounds.max - bounds.min, engine::Vec3(1e-4f));
    look.transform().setLocalEulerAngles(p.lookRotation);
    look.transform().setLocalScale(scale);
    look.transform().setLocalPosition(-(look.transform().localRotation() * (bounds.center() * scale)));
}

}  // namespace

engine::GameObject* BuiltLevel::find(const std::string& name) const {
    if (auto it = objects.find(name); it != objects.end()) return it->second;
    engine::Debug::logError("level " + source + ": no object \"" + name + "\"");
    return nullptr;
}

std::vector<engine::GameObject*> BuiltLevel::group(const std::string& name) const {
    // Gives a copy of the list, so a caller may shuffle or trim it without changing the level's
    // own.
    if (auto it = groups.find(name); it != groups.end()) return it->second;
    engine::Debug::logError("level " + source + ": no markers \"" + name + "\"");
    return {};
}

BuiltLevel buildLevel(engine::Scene& scene, const Level& level) {
    BuiltLevel built;
    built.source = level.source;

    // One material per name, shared by every piece that uses it.
    std::map<std::string, std::shared_ptr<engine::Material>> materials;
    auto materialFor = [&](const std::string& name) {
        auto& m = materials[name];
        if (m) return m;
        m = name.empty() ? material("default", {1, 1, 1, 1}) : material(name, level.materials.at(name));
        if (auto s = level.surfaces.find(name); s != level.surfaces.end()) {
            m->mainTexture = s->second.texture;
            m->normalMap = s->second.normalMap;
            m->worldTiling = s->second.tiling;
            m->roughness = s->second.roughness;
            m->emission = s->second.emission;
        }
        return m;
    };

    std::vector<engine::GameObject*> inactive;
    for (const LevelPiece& p : level.pieces) {
        // The reader only keeps parents that name an earlier piece.
        engine::GameObject* parent = p.parent.empty() ? nullptr : built.objects.at(p.parent);
        engine::GameObject& o = scene.createObject(p.name, parent ? &parent->transform() : nullptr);
        place(o, p.position, p.rotation);
        o.transform().setLocalScale(p.size);
        if (!p.model.empty()) {
            auto& r = addModelLook(o, *gameModel(p.model));
            if (!p.material.empty()) r.materials.assign(r.materials.size(), materialFor(p.material));
        } else if (!p.look.empty()) {
            fittedLook(scene, o, p);
        } else if (auto mesh = meshOf(p.mesh)) {
            auto& r = o.addComponent<engine::MeshRenderer>();
            r.mesh = std::move(mesh);
            r.materials = {materialFor(p.material)};
        }
        if (p.collider != LevelPiece::Collider::None) {
            auto& box = o.addComponent<engine::BoxCollider>();
            box.setSize(p.colliderSize);
            box.setTrigger(p.collider == LevelPiece::Collider::Trigger);
        }
        if (p.navMesh != LevelPiece::NavMesh::None)
            o.addComponent<engine::NavMeshSource>().setBox({1, 1, 1}, {0, 0, 0},
                                                           p.navMesh == LevelPiece::NavMesh::Walkable);
        if (!p.active) inactive.push_back(&o);
        built.objects[p.name] = &o;
    }
    // Only once their children exist, so a hidden room hides all it holds.
    for (engine::GameObject* o : inactive) o->setActive(false);

    for (const LevelLight& l : level.lights) {
        // The reader only keeps parents that name a piece.
        engine::GameObject* parent = l.parent.empty() ? nullptr : built.objects.at(l.parent);
        engine::GameObject& o = scene.createObject(l.name, parent ? &parent->transform() : nullptr);
        place(o, l.position, l.rotation);
        auto& light = o.addComponent<engine::Light>();
        light.type = l.type;
        light.color = l.color;
        light.intensity = l.intensity;
        light.range = l.range;
        light.spotAngle = l.spotAngle;
        built.objects[l.name] = &o;
    }

    for (const LevelMarker& m : level.markers) {
        engine::GameObject& o = scene.createObject(m.name);
        place(o, m.position, m.rotation);
        built.objects[m.name] = &o;
        built.groups[m.group].push_back(&o);
    }

    engine::RenderSettings& look = engine::renderSettings(scene);
    if (level.fog) {
        look.fogEnabled = level.fog->enabled;
        look.fogColor = level.fog->color;
        look.fogStartDistance = level.fog->start;
        look.fogEndDistance = level.fog->end;
    }
    if (level.ambient) look.ambientColor = *level.ambient;
    return built;
}

}  // namespace scenes
