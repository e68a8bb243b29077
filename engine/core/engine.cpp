#include "engine/core/engine.hpp"

#include <algorithm>
#include <cassert>

#include "engine/core/debug.hpp"
#include "engine/core/expect.hpp"

namespace engine {

namespace {
Engine* g_current = nullptr;
// Every engine alive, oldest first: the current one's successor when it goes.
std::vector<Engine*> g_engines;
uint32_t g_lastSerial = 0;
}  // namespace

Engine::Engine(std::unique_ptr<Clock> clock, std::unique_ptr<RandomSource> random)
    : handles_(++g_lastSerial),
      clock_(clock ? std::move(clock) : std::make_unique<SteadyClock>()),
      random_(random ? std::move(random) : std::make_unique<SeededRandomSource>(std::random_device{}())) {
    g_engines.push_back(this);
    makeCurrent();
    lastRealtime_ = clock_->realtimeSeconds();
    time_.realtime = lastRealtime_;
    scene_ = std::make_unique<Scene>(*this, -1);
    // Room for the destroys of a busy frame, so a steady game keeps them off the heap.
    constexpr size_t kDestroysUpFront = 64;
    for (auto* queue : {&destroyObjects_, &destroyingObjects_, &freeWalk_}) queue->reserve(kDestroysUpFront);
    for (auto* queue : {&destroyComponents_, &destroyingComponents_}) queue->reserve(kDestroysUpFront);
}

Engine::~Engine() {
    unloadScene();
    scene_.reset();
    // Still current here, so owned systems can take themselves out as they go.
    while (!ownedSystems_.empty()) ownedSystems_.pop_back();
    std::erase(g_engines, this);
    if (g_current == this) {
        g_current = nullptr;
        HandleRegistry::setCurrent(nullptr);
        if (!g_engines.empty()) g_engines.back()->makeCurrent();
    }
}

Engine& Engine::current() {
    GRISK_EXPECT(g_current, "no engine is running");
    return *g_current;
}

void Engine::makeCurrent() {
    g_current = this;
    HandleRegistry::setCurrent(&handles_);
}

bool Engine::hasCurrent() { return g_current != nullptr; }

void Engine::registerScene(int buildIndex, SceneBuilder builder) { builders_[buildIndex] = std::move(builder); }

std::vector<int> Engine::sceneIndices() const {
    std::vector<int> out;
    for (const auto& [index, builder] : builders_) out.push_back(index);
    return out;
}

void Engine::loadScene(int buildIndex) {
    if (!hasScene(buildIndex)) {
        Debug::logError("no scene with build index " + std::to_string(buildIndex));
        return;
    }
    pendingLoad_ = buildIndex;
}

void Engine::addSystem(System& s) {
    if (std::find(systems_.begin(), systems_.end(), &s) != systems_.end()) {
        Debug::log("a system was added to the engine twice; it runs once");
        return;
    }
    const auto after = std::upper_bound(systems_.begin(), systems_.end(), systemOrder(s.kind()),
                                        [](size_t order, const System* other) { return order < systemOrder(other->kind()); });
    systems_.insert(after, &s);
    ++systemsVersion_;
}

void Engine::removeSystem(System& s) {
    if (std::erase(systems_, &s) > 0) ++systemsVersion_;
}

void Engine::runStage(FrameStage stage, double dt) {
    const auto bit = static_cast<uint8_t>(1u << static_cast<unsigned>(stage));
    GRISK_EXPECT(!(stagesRunning_ & bit), "a frame stage was run from inside its own run");
    stagesRunning_ |= bit;
    runStageOnce(stage, dt);
    stagesRunning_ &= static_cast<uint8_t>(~bit);
}

void Engine::runStageOnce(FrameStage stage, double dt) {
    // A hook may add a system (a collider enabled by a handler installs the
    // physics world) or remove one: walk a copy, and once the list has
    // changed, skip any that has gone. One added now runs from the next stage.
    // The copy reuses one buffer, so a steady frame allocates nothing; a stage
    // run from inside another (a scene unloaded by a hook) takes its own.
    std::vector<System*> nested;
    std::vector<System*>& walk = walkingStage_ ? nested : stageWalk_;
    const bool outermost = !walkingStage_;
    walkingStage_ = true;
    walk.assign(systems_.begin(), systems_.end());
    const uint64_t version = systemsVersion_;
    for (System* s : walk) {
        if (systemsVersion_ != version && std::find(systems_.begin(), systems_.end(), s) == systems_.end()) continue;
        switch (stage) {
            case FrameStage::Input: s->onInputStage(); break;
            case FrameStage::FixedStep: s->onFixedStep(dt); break;
            case FrameStage::AfterRoutines: s->onAfterRoutines(dt); break;
            case FrameStage::AfterLateUpdate: s->onAfterLateUpdate(); break;
            case FrameStage::SceneUnload: s->onSceneUnload(); break;
        }
    }
    if (outermost) walkingStage_ = false;
}

// ---- lifecycle ----------------------------------------------------------------

void Engine::componentAttached(Component& c) {
    c.creationOrder_ = ++componentsMade_;
    if (buildDepth_ > 0) {
        pendingAwake_.push_back(Handle<Component>(c));
        return;
    }
    refreshComponent(c);
}

void Engine::refreshComponent(Component& c) {
    GameObject& o = c.gameObject();
    if (!c.awoken_) {
        // Inside a build scope awake waits until the builder has set the fields.
        if (buildDepth_ > 0 || unloading_ || !o.activeInHierarchy() || c.destroying_) return;
        c.awoken_ = true;
        c.awake();
    }
    const bool shouldLive = c.enabled_ && o.activeInHierarchy() && !c.destroying_ && !unloading_;
    if (shouldLive && !c.live_) {
        c.live_ = true;
        c.onEnable();
        if (!c.started_) pendingStarts_.push_back(Handle<Component>(c));
    } else if (!shouldLive && c.live_) {
        c.live_ = false;
        c.onDisable();
    }
    if (!o.activeInHierarchy()) routines_.stopAllOf(c);
}

void Engine::closeBuildScope() {
    GRISK_EXPECT(buildDepth_ > 0, "a build scope was closed that was never opened");
    if (--buildDepth_ > 0) return;
    // Awake may build more (templates instantiated from awake): keep draining.
    while (!pendingAwake_.empty()) {
        std::vector<Handle<Component>> batch;
        batch.swap(pendingAwake_);
        for (auto& h : batch)
            if (Component* c = h.get()) refreshComponent(*c);
    }
}

void Engine::runPendingStarts() {
    while (!pendingStarts_.empty()) {
        std::vector<Handle<Component>> batch;
        batch.swap(pendingStarts_);
        for (auto& h : batch) {
            Component* c = h.get();
            // One that is not eligible now is queued again when it is next enabled.
            if (!c || c->started_ || !c->live_) continue;
            c->started_ = true;
            c->start();
        }
    }
}

template <class Hook>
void Engine::dispatch(std::vector<Component*> Scene::*listOf, Hook hook) {
    // Components added during the walk wait for the next frame.
    auto& list = (*scene_).*listOf;
    const size_t n = list.size();
    for (size_t i = 0; i < n; ++i) {
        Component* c = list[i];
        if (c && c->started_ && c->live_) hook(*c);
    }
}

// ---- the frame ------------------------------------------------------------------

void Engine::frame() {
    GRISK_EXPECT(!inFrame_, "Engine::frame was called from inside a frame");
    inFrame_ = true;
    makeCurrent();
    runFrame();
    inFrame_ = false;
}

void Engine::runFrame() {
    if (pendingLoad_ >= 0) {
        const int index = pendingLoad_;
        const double before = clock_->realtimeSeconds();
        loadSceneNow(index);
        // Building a scene is no game time: the new scene's first frame does
        // not catch up the load in fixed steps. Real time still moves on.
        lastRealtime_ += std::max(0.0, clock_->realtimeSeconds() - before);
    }
    const double now = clock_->realtimeSeconds();
    const double realDt = std::max(0.0, now - lastRealtime_);
    lastRealtime_ = now;
    time_.frameCount++;
    time_.realtime = now;
    time_.unscaledDeltaTime = realDt;
    time_.deltaTime = std::min(realDt, TimeState::kMaximumDeltaTime) * time_.timeScale;
    time_.time += time_.deltaTime;

    input_.beginFrame();
    mainThread_.drain();
    runStage(FrameStage::Input);

    runPendingStarts();

    time_.fixedAccumulator += time_.deltaTime;
    constexpr double dt = TimeState::kFixedDeltaTime;
    // A tolerance keeps 0.02-second steps from drifting a frame late through rounding.
    while (time_.fixedAccumulator >= dt - 1e-9) {
        time_.fixedAccumulator -= dt;
        time_.fixedTime += dt;
        time_.inFixedStep = true;
        dispatch(&Scene::fixedUpdaters_, [](Component& c) { c.fixedUpdate(); });
        runStage(FrameStage::FixedStep, dt);
        time_.inFixedStep = false;
        runPendingStarts();
    }
    if (time_.fixedAccumulator < 0) time_.fixedAccumulator = 0;

    dispatch(&Scene::updaters_, [](Component& c) { c.update(); });
    routines_.resumeDue(time_.time, time_.realtime, time_.frameCount);
    runStage(FrameStage::AfterRoutines, time_.deltaTime);
    dispatch(&Scene::lateUpdaters_, [](Component& c) { c.lateUpdate(); });
    runStage(FrameStage::AfterLateUpdate);

    flushDestroys();
}

// ---- destroy ----------------------------------------------------------------------

void Engine::destroy(GameObject& o) {
    GRISK_EXPECT(&o.scene().engine() == this, "destroy: the object belongs to another engine");
    if (o.destroying_) return;
    // The whole subtree goes: mark it, so isDestroying() holds for children too.
    const auto mark = [](const auto& self, GameObject& g) -> void {
        g.destroying_ = true;
        for (Transform* c : g.transform().children()) self(self, c->gameObject());
    };
    mark(mark, o);
    destroyObjects_.push_back(Handle<GameObject>(o));
}

void Engine::destroy(Component& c) {
    GRISK_EXPECT(c.owner_ && &c.gameObject().scene().engine() == this,
                 "destroy: the component is attached to no object of this engine");
    if (c.destroying_) return;
    c.destroying_ = true;
    destroyComponents_.push_back(Handle<Component>(c));
}

void Engine::freeComponent(Component& c) {
    routines_.stopAllOf(c);
    if (c.live_) {
        c.live_ = false;
        c.onDisable();
    }
    if (c.awoken_) c.onDestroy();
    routines_.stopAllOf(c);
    scene_->releaseComponent(c);
}

void Engine::freeObject(GameObject& o) {
    // The subtree by handle, in one list kept between frees so a steady game
    // frees without the heap; a free from inside a hook of this one takes its own.
    std::vector<Handle<GameObject>> nested;
    std::vector<Handle<GameObject>>& handles = freeingObject_ ? nested : freeWalk_;
    const bool outermost = !freeingObject_;
    freeingObject_ = true;
    handles.clear();
    handles.push_back(Handle<GameObject>(o));
    for (size_t i = 0; i < handles.size(); ++i)
        for (Transform* c : handles[i].get()->transform().children())
            handles.push_back(Handle<GameObject>(c->gameObject()));
    for (auto& h : handles)
        if (GameObject* g = h.get())
            for (size_t i = 0; i < g->components_.size(); ++i) {
                Component& c = *g->components_[i];
                routines_.stopAllOf(c);
                if (c.live_) {
                    c.live_ = false;
                    c.onDisable();
                }
            }
    for (auto& h : handles)
        if (GameObject* g = h.get())
            for (size_t i = 0; i < g->components_.size(); ++i) {
                Component& c = *g->components_[i];
                if (c.awoken_ && !c.destroying_) {
                    c.destroying_ = true;
                    c.onDestroy();
                }
                routines_.stopAllOf(c);
            }
    handles.clear();
    if (outermost) freeingObject_ = false;
    scene_->release(o);
}

void Engine::flushDestroys() {
    // onDestroy may destroy more: keep flushing until nothing is queued.
    // The batches swap with the queues, so both keep their room between frames.
    while (!destroyObjects_.empty() || !destroyComponents_.empty()) {
        std::vector<Handle<Component>>& comps = destroyingComponents_;
        comps.clear();
        comps.swap(destroyComponents_);
        for (auto& h : comps)
            if (Component* c = h.get()) freeComponent(*c);
        comps.clear();
        std::vector<Handle<GameObject>>& objs = destroyingObjects_;
        objs.clear();
        objs.swap(destroyObjects_);
        for (auto& h : objs)
            if (GameObject* o = h.get()) freeObject(*o);
        objs.clear();
    }
    scene_->compact();
}

GameObject& Engine::instantiate(const Template& t, const Vec3& position, const Quat& rotation, Transform* parent) {
    GRISK_EXPECT(!parent || &parent->gameObject().scene().engine() == this,
                 "instantiate: the parent belongs to another engine");
    BuildScope scope(*this);
    GameObject& o = t(*scene_);
    if (parent) o.transform().setParent(parent, false);
    o.transform().setPosition(position);
    o.transform().setRotation(rotation);
    return o;
}

// ---- scenes -----------------------------------------------------------------------

void Engine::unloadScene() {
    if (!scene_) return;
    routines_.stopAll();
    runStage(FrameStage::SceneUnload);
    unloading_ = true;
    auto& list = scene_->components_;
    for (size_t i = 0; i < list.size(); ++i)
        if (Component* c = list[i]; c && c->live_) {
            c->live_ = false;
            c->onDisable();
        }
    for (size_t i = 0; i < list.size(); ++i)
        if (Component* c = list[i]; c && c->awoken_ && !c->destroying_) {
            c->destroying_ = true;
            c->onDestroy();
        }
    routines_.stopAll();
    pendingAwake_.clear();
    pendingStarts_.clear();
    destroyObjects_.clear();
    destroyComponents_.clear();
    scene_.reset();
    unloading_ = false;
}

void Engine::loadSceneNow(int buildIndex) {
    auto it = builders_.find(buildIndex);
    if (it == builders_.end()) {
        Debug::logError("no scene with build index " + std::to_string(buildIndex));
        return;
    }
    pendingLoad_ = -1;
    unloadScene();
    scene_ = std::make_unique<Scene>(*this, buildIndex);
    {
        BuildScope scope(*this);
        it->second(*scene_);
    }
    if (onSceneLoaded) onSceneLoaded(buildIndex);
}

}  // namespace engine
