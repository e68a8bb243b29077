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
#include "engine/render/sprite_renderer.hpp"

namespace engine {

namespace {

constexpr float kPi = 3.14159265358979f;
// An alpha this close to 1 is drawn opaque, so rounding never turns a wall see-through.
constexpr float kOpaqueAlpha = 0.999f;

float clampField(float v, float lo, float hi) { return std::isfinite(v) ? std::clamp(v, lo, hi) : lo; }

Vec3 linear(Vec3 srgb) {
    Vec3 out;
    for (int i = 0; i < 3; ++i) {
        const float c = std::max(srgb[i], 0.0f);
        out[i] = c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
    }
    return out;
}

const Material& defaultMaterial() {
    static const Material kDefault;
    return kDefault;
}

}  // namespace

void collectRenderList(Engine& engine, RenderList& out) {
    out.batches.clear();
    out.instances.clear();
    out.lights.clear();
    out.sprites.clear();
    Camera* camera = Camera::main();
    out.hasCamera = camera != nullptr;
    out.background = camera ? camera->backgroundColor : Vec4(0, 0, 0, 1);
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
        auto* m = dynamic_cast<MeshRenderer*>(&r);
        if (!m || !m->mesh || !m->isVisible() || m->gameObject().isDestroying()) return;
        const Material* mat =
            m->materials.empty() || !m->materials.front() ? &defaultMaterial() : m->materials.front().get();
        drawn.push_back({mat->color.a < kOpaqueAlpha, GeometryKey::of(*m->mesh), mat, m->mesh.get(), &m->transform()});
    });
    // Opaque groups first; within a group, instances in creation order.
    std::stable_sort(drawn.begin(), drawn.end(), [](const Drawn& a, const Drawn& b) {
        return std::tie(a.transparent, a.geometry, a.material) < std::tie(b.transparent, b.geometry, b.material);
    });
    for (const Drawn& d : drawn) {
        if (out.batches.empty() || out.batches.back().geometry != d.geometry ||
            out.batches.back().material != d.material)
            out.batches.push_back({d.geometry, d.mesh, d.material, d.transparent, out.instances.size(), 0});
        ++out.batches.back().instanceCount;
        out.instances.push_back(d.transform->localToWorldMatrix());
    }

    // See-through pictures blend over what is behind them, so the farthest goes first.
    std::stable_sort(out.sprites.begin(), out.sprites.end(),
                     [](const SpriteDraw& a, const SpriteDraw& b) { return a.distance > b.distance; });

    registry.lights().forEach([&](Light& l) {
        if (out.lights.size() == RenderList::kMaxLights) return;
        const Transform& t = l.gameObject().transform();
        LightData d;
        d.type = l.type;
        d.position = t.position();
        d.direction = t.forward();
        const float intensity = clampField(l.intensity, 0, 100);
        d.color = Vec3(l.color) * intensity;
        d.linearColor = linear(Vec3(l.color)) * intensity;
        d.range = clampField(l.range, 0, 1e6f);
        d.spotAngle = clampField(l.spotAngle, 1, 179);
        const float half = d.spotAngle * 0.5f * kPi / 180.0f;
        d.cosHalfAngle = std::cos(half);
        d.cosInnerHalfAngle = std::cos(half * (1.0f - clampField(l.spotSoftness, 0, 1)));
        d.shadows = l.shadows && l.type != Light::Type::Point;
        out.lights.push_back(d);
    });

    const RenderSettings& settings = renderSettings(engine.scene());
    out.ambient = Vec3(settings.ambientColor);
    out.fog = settings.fogDrawable();
    out.fogColor = Vec3(settings.fogColor);
    out.fogStart = settings.fogStartDistance;
    out.fogEnd = settings.fogEndDistance;
}

}  // namespace engine
