/*
 * Turns the engine's registered renderers and lights into a flat list of one frame's drawing.
 * Visible renderers become one Drawn entry per sub-mesh; these are sorted so equal state lies side
 * by side, then merged into batches whose instances sit in one run. Lights are copied with their
 * fields clamped and cut down to the limit if there are too many. Sprites, meshes and materials
 * are kept as raw pointers into live objects, so the list must be used before those are freed or
 * changed.
 */
#include "engine/render/render_list.hpp"

#include <algorithm>
#include <cmath>
#include <tuple>

#include "engine/core/engine.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/transform.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/material.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "engine/render/render_registry.hpp"
#include "engine/render/render_settings.hpp"
#include "engine/render/skinned_mesh_renderer.hpp"
#include "engine/render/sprite_renderer.hpp"

namespace engine {

namespace {

constexpr float kPi = 3.14159265358979f;
// An alpha this close to 1 is drawn opaque, so rounding never turns a wall see-through.
constexpr float kOpaqueAlpha = 0.999f;

// NaN and infinity both become lo, so an infinite light range ends up as 0, not as the upper
// limit.
float clampField(float v, float lo, float hi) { return std::isfinite(v) ? std::clamp(v, lo, hi) : lo; }

// Decodes sRGB with the standard two-part curve, after raising negative channels to 0. For
// example, 0.5 becomes about 0.214.
Vec3 linear(Vec3 srgb) {
    Vec3 out;
    for (int i = 0; i < 3; ++i) {
        const float c = std::max(srgb[i], 0.0f);
        out[i] = c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
    }
    return out;
}

// A single static object, so its address stays valid after collection and surfaces without a
// material compare equal and can share a batch.
const Material& defaultMaterial() {
    static const Material kDefault;
    return kDefault;
}

}  // namespace

void collectRenderList(Engine& engine, RenderList& out) {
    out.batches.clear();
    out.instances.clear();
    out.palettes.clear();
    out.bones.clear();
    out.lights.clear();
    out.sprites.clear();
    Camera* camera = Camera::main();
    out.hasCamera = camera != nullptr;
    out.background = camera ? camera->backgroundColor : Vec4(0, 0, 0, 1);
    // The lists are empty by now, but view, ambient and fog keep their earlier values; check
    // hasCamera before reading them.
    if (!camera) return;
    out.viewProjection = camera->projectionMatrix() * camera->viewMatrix();
    out.eye = camera->gameObject().transform().position();
    out.viewDirection = camera->gameObject().transform().forward();

    RenderRegistry& registry = RenderRegistry::install(engine);
    using Drawn = RenderList::Drawn;
    std::vector<Drawn>& drawn = out.drawn;
    drawn.clear();
    registry.renderers().forEach([&](Renderer& r) {
        // The visibility system has already culled against the cameras' frustums.
        if (auto* s = dynamic_cast<SpriteRenderer*>(&r)) {
            if (s->sprite.empty() || !s->isVisible() || s->gameObject().isDestroying()) return;
            const Transform& t = s->transform();
            out.sprites.push_back({t.localToWorldMatrix(), &s->sprite, s->color, s->size,
                                   glm::length(t.position() - out.eye)});
            return;
        }
        if (!r.isVisible() || r.gameObject().isDestroying()) return;
        const Mesh* mesh = nullptr;
        bool skinned = false;
        size_t palette = 0;
        if (auto* m = dynamic_cast<MeshRenderer*>(&r)) {
            mesh = m->mesh.get();
        } else if (auto* sk = dynamic_cast<SkinnedMeshRenderer*>(&r)) {
            mesh = sk->mesh.get();
            if (mesh && mesh->skinned() && mesh->hasVertices()) {
                skinned = true;
                // The start is noted before the matrices are appended, and every sub-mesh below
                // reuses it. If the first skinned renderer has no pose, it fills 0 to 63 with
                // identities and the next starts at 64.
                palette = out.bones.size();
                if (const std::vector<Mat4>* bones = sk->boneMatrices()) out.bones.insert(out.bones.end(), bones->begin(), bones->end());
                else out.bones.resize(out.bones.size() + Mesh::kMaxJoints, Mat4(1.0f));  // as bound
            }
        }
        if (!mesh) return;
        // Sub-mesh i takes slot i; a mesh with more sub-meshes than slots repeats the last slot.
        const uint32_t subMeshes = mesh->hasVertices() ? static_cast<uint32_t>(mesh->subMeshCount()) : 1;
        for (uint32_t i = 0; i < subMeshes; ++i) {
            // Three sub-meshes with two materials use slots 0, 1 and 1. With no materials the slot
            // is 0, which fails the size test below and falls to the default, as a null slot does.
            const size_t slot = std::min<size_t>(i, r.materials.empty() ? 0 : r.materials.size() - 1);
            const Material* mat = slot < r.materials.size() && r.materials[slot] ? r.materials[slot].get() : &defaultMaterial();
            drawn.push_back({mat->color.a < kOpaqueAlpha, skinned, GeometryKey::of(*mesh), i, mat, mesh, &r.transform(), palette});
        }
    });
    // Opaque groups first; within a group, instances in creation order.
    std::stable_sort(drawn.begin(), drawn.end(), [](const Drawn& a, const Drawn& b) {
        // The key must cover every field the merging loop compares, or equal entries could lie
        // apart and split into extra batches.
        return std::tie(a.transparent, a.skinned, a.geometry, a.subMesh, a.material) <
               std::tie(b.transparent, b.skinned, b.geometry, b.subMesh, b.material);
    });
    for (const Drawn& d : drawn) {
        const RenderBatch* last = out.batches.empty() ? nullptr : &out.batches.back();
        // Transparency needs no test here: it comes from the material's alpha, so entries with the
        // same material agree on it.
        if (!last || last->geometry != d.geometry || last->material != d.material || last->subMesh != d.subMesh ||
            last->skinned != d.skinned) {
            // firstInstance is the instance count before this entry's matrix is pushed, so the
            // batch's matrices follow from there without gaps.
            RenderBatch b{d.geometry, d.mesh, d.material, d.transparent, out.instances.size(), 0};
            b.subMesh = d.subMesh;
            b.skinned = d.skinned;
            out.batches.push_back(b);
        }
        ++out.batches.back().instanceCount;
        out.instances.push_back(d.transform->localToWorldMatrix());
        out.palettes.push_back(static_cast<float>(d.palette));
    }

    // See-through pictures blend over what is behind them, so the farthest goes first.
    std::stable_sort(out.sprites.begin(), out.sprites.end(),
                     [](const SpriteDraw& a, const SpriteDraw& b) { return a.distance > b.distance; });

    std::vector<RenderList::LightCandidate>& candidates = out.lightCandidates;
    candidates.clear();
    registry.lights().forEach([&](Light& l) {
        const Transform& t = l.gameObject().transform();
        LightData d;
        d.type = l.type;
        d.position = t.position();
        d.direction = t.forward();
        const float intensity = clampField(l.intensity, 0, 100);
        d.color = Vec3(l.color) * intensity;
        // Decoded before the intensity is applied, because the curve is not linear: 0.5 at
        // intensity 2 gives about 0.43, while decoding the product would give 1.
        d.linearColor = linear(Vec3(l.color)) * intensity;
        d.range = clampField(l.range, 0, 1e6f);
        d.spotAngle = clampField(l.spotAngle, 1, 179);
        const float half = d.spotAngle * 0.5f * kPi / 180.0f;
        d.cosHalfAngle = std::cos(half);
        // Softness pulls the inner edge towards the axis. A 30 degree cone with softness 0.3 has a
        // half angle of 15 degrees and starts to fade at 10.5; softness 0 makes both cosines
        // equal.
        d.cosInnerHalfAngle = std::cos(half * (1.0f - clampField(l.spotSoftness, 0, 1)));
        d.shadows = l.shadows && l.type != Light::Type::Point;
        // Reaching and distance 0 are the starting values; directional lights keep them, so they
        // rank with the nearest lights when the list is cut.
        candidates.push_back({d, true, 0, candidates.size()});
    });
    if (candidates.size() > RenderList::kMaxLights) {
        // More than the shaders take: a lamp in another room must not push
        // out the flashlight in the player's hand. Those that reach what the
        // camera sees go first, the nearest of them first, then the chosen
        // go back into creation order so each keeps its place from frame to frame.
        const Frustum view = camera->frustum();
        for (RenderList::LightCandidate& c : candidates) {
            if (c.light.type == Light::Type::Directional) continue;
            const Vec3 reach(c.light.range);
            // The box encloses the whole range sphere and ignores a spot's cone, so a light may
            // count as reaching when it lights nothing in view, but one whose range touches the
            // view is not ruled out by its shape.
            c.reaches = view.intersects(Aabb{c.light.position - reach, c.light.position + reach});
            // A lamp 12 m away with range 10 gets 2; one 6 m away gets 0, and such ties stay in
            // creation order through the stable sort.
            c.distance = std::max(0.0f, glm::length(c.light.position - out.eye) - c.light.range);
        }
        std::stable_sort(candidates.begin(), candidates.end(), [](const auto& a, const auto& b) {
            if (a.reaches != b.reaches) return a.reaches;
            return a.distance < b.distance;
        });
        candidates.resize(RenderList::kMaxLights);
        std::sort(candidates.begin(), candidates.end(), [](const auto& a, const auto& b) { return a.order < b.order; });
    }
    for (const RenderList::LightCandidate& c : candidates) out.lights.push_back(c.light);

    const RenderSettings& settings = renderSettings(engine.scene());
    out.ambient = Vec3(settings.ambientColor);
    // The fog distances are copied even when this is false, so they mean something only when it is
    // true.
    out.fog = settings.fogDrawable();
    out.fogColor = Vec3(settings.fogColor);
    out.fogStart = settings.fogStartDistance;
    out.fogEnd = settings.fogEndDistance;
}

}  // namespace engine
