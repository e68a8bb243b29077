#include "engine/render/visibility_system.hpp"

#include <memory>

#include "engine/core/game_object.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/render_registry.hpp"
#include "engine/render/renderer.hpp"

namespace engine {

namespace {

enum class Report { Visible, Invisible };

void deliver(const Handle<GameObject>& target, Report report, std::vector<Handle<Component>>& receivers) {
    GameObject* o = target.get();
    if (!o || !o->activeInHierarchy() || o->isDestroying()) return;
    // Handles, not pointers: a report may add or destroy components.
    receivers.clear();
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

VisibilitySystem::VisibilitySystem(Engine& engine)
    : System(SystemKind::Visibility), engine_(&engine), registry_(&RenderRegistry::install(engine)) {
    engine.addSystem(*this);
}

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
    frustums_.clear();
    registry_->cameras().forEach([&](Camera& c) {
        if (!c.gameObject().isDestroying()) frustums_.push_back(c.frustum());
    });

    // Room for every renderer to be seen, found or lost at once: the lists
    // grow when the scene gains renderers, never in a steady frame.
    if (const size_t all = registry_->renderers().size(); now_.capacity() < all) {
        now_.reserve(all);
        seen_.reserve(all);
        lost_.reserve(all);
        found_.reserve(all);
    }

    // Stamp what is seen now; whatever was seen before and lacks the stamp is gone.
    const uint64_t stamp = ++stamp_;
    std::vector<Renderer*>& now = now_;
    now.clear();
    registry_->renderers().forEach([&](Renderer& r) {
        if (r.gameObject().isDestroying() || !r.hasGeometry()) return;
        const Aabb b = r.bounds();
        for (const Frustum& f : frustums_)
            if (f.intersects(b)) {
                r.seenStamp_ = stamp;
                now.push_back(&r);
                return;
            }
    });

    // Every state first, then the reports, so a report sees a consistent picture.
    // Empty on most frames, so these cost nothing then.
    std::vector<Handle<GameObject>>& lost = lost_;
    std::vector<Handle<GameObject>>& found = found_;
    lost.clear();
    found.clear();
    for (Seen& s : seen_) {
        Renderer* r = s.renderer.get();
        if (r && r->seenStamp_ == stamp) continue;
        if (r) r->visible_ = false;
        lost.push_back(s.object);
    }
    seen_.clear();
    for (Renderer* r : now) {
        r->prepareToDraw();
        if (!r->visible_) {
            r->visible_ = true;
            found.emplace_back(&r->gameObject());
        }
        seen_.push_back({Handle<Renderer>(r), Handle<GameObject>(&r->gameObject())});
    }

    for (auto& o : lost) deliver(o, Report::Invisible, receivers_);
    for (auto& o : found) deliver(o, Report::Visible, receivers_);
}

void VisibilitySystem::onSceneUnload() {
    for (Seen& s : seen_)
        if (Renderer* r = s.renderer.get()) r->visible_ = false;
    seen_.clear();
}

std::vector<Renderer*> VisibilitySystem::visibleRenderers() const {
    std::vector<Renderer*> out;
    for (const Seen& s : seen_)
        if (Renderer* r = s.renderer.get(); r && r->visible_) out.push_back(r);
    return out;
}

}  // namespace engine
