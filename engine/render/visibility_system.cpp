#include "engine/render/visibility_system.hpp"

#include <memory>

#include "engine/core/game_object.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/render_settings.hpp"
#include "engine/render/renderer.hpp"

namespace engine {

namespace {

enum class Report { Visible, Invisible };

void deliver(const Handle<GameObject>& target, Report report) {
    GameObject* o = target.get();
    if (!o || !o->activeInHierarchy() || o->isDestroying()) return;
    // Handles, not pointers: a report may add or destroy components.
    std::vector<Handle<Component>> receivers;
    for (auto& c : o->components()) receivers.emplace_back(c.get());
    for (auto& h : receivers) {
        Component* c = h.get();
        if (!c || !c->isActiveAndEnabled()) continue;
        if (report == Report::Visible)
            c->onBecameVisible();
        else
            c->onBecameInvisible();
    }
}

}  // namespace

VisibilitySystem::VisibilitySystem(Engine& engine) : System(SystemKind::Visibility), engine_(&engine) { engine.addSystem(*this); }

VisibilitySystem::~VisibilitySystem() {
    // Only while that engine is alive and still lists this system: the engine
    // may be gone, or a new one may live at the same address.
    if (Engine::hasCurrent() && &Engine::current() == engine_ && engine_->findSystem<VisibilitySystem>() == this)
        engine_->removeSystem(*this);
}

VisibilitySystem& VisibilitySystem::install(Engine& engine) {
    if (auto* s = engine.findSystem<VisibilitySystem>()) return *s;
    return engine.adoptSystem(std::unique_ptr<VisibilitySystem>(new VisibilitySystem(engine)));
}

VisibilitySystem* VisibilitySystem::find() {
    return Engine::hasCurrent() ? Engine::current().findSystem<VisibilitySystem>() : nullptr;
}

void VisibilitySystem::onAfterLateUpdate() {
    std::vector<Frustum> frustums;
    for (Camera* c : Camera::allCameras())
        if (!c->gameObject().isDestroying()) frustums.push_back(c->frustum());

    // Stamp what is seen now; whatever was seen before and lacks the stamp is gone.
    const uint64_t stamp = ++stamp_;
    std::vector<Renderer*> now;
    for (Renderer* r : engine_->scene().findObjectsOfType<Renderer>()) {
        if (!r->enabled() || r->gameObject().isDestroying() || !r->hasGeometry()) continue;
        const Aabb b = r->bounds();
        for (const Frustum& f : frustums)
            if (f.intersects(b)) {
                r->seenStamp_ = stamp;
                now.push_back(r);
                break;
            }
    }

    // Every state first, then the reports, so a report sees a consistent picture.
    std::vector<Handle<GameObject>> lost, found;
    for (Seen& s : seen_) {
        Renderer* r = s.renderer.get();
        if (r && r->seenStamp_ == stamp) continue;
        if (r) r->visible_ = false;
        lost.push_back(s.object);
    }
    std::vector<Seen> next;
    next.reserve(now.size());
    for (Renderer* r : now) {
        if (!r->visible_) {
            r->visible_ = true;
            found.emplace_back(&r->gameObject());
        }
        next.push_back({Handle<Renderer>(r), Handle<GameObject>(&r->gameObject())});
    }
    seen_ = std::move(next);

    for (auto& o : lost) deliver(o, Report::Invisible);
    for (auto& o : found) deliver(o, Report::Visible);
}

void VisibilitySystem::onSceneUnload() {
    for (Seen& s : seen_)
        if (Renderer* r = s.renderer.get()) r->visible_ = false;
    seen_.clear();
    RenderSettings::reset();
}

std::vector<Renderer*> VisibilitySystem::visibleRenderers() const {
    std::vector<Renderer*> out;
    for (const Seen& s : seen_)
        if (Renderer* r = s.renderer.get(); r && r->visible_) out.push_back(r);
    return out;
}

}  // namespace engine
