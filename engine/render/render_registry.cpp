#include "engine/render/render_registry.hpp"

#include <memory>

#include "engine/core/scene.hpp"

namespace engine {

RenderRegistry::RenderRegistry(Engine& engine) : engine_(&engine) { engine.addSystem(*this); }

RenderRegistry::~RenderRegistry() {
    // Only while that engine is alive and still lists this registry: the engine
    // may be gone, or a new one may live at the same address.
    if (Engine::hasCurrent() && &Engine::current() == engine_ && engine_->findSystem<RenderRegistry>() == this)
        engine_->removeSystem(*this);
}

RenderRegistry& RenderRegistry::install(Engine& engine) {
    if (auto* r = engine.findSystem<RenderRegistry>()) return *r;
    return engine.adoptSystem(std::unique_ptr<RenderRegistry>(new RenderRegistry(engine)));
}

RenderRegistry* RenderRegistry::find() {
    return Engine::hasCurrent() ? Engine::current().findSystem<RenderRegistry>() : nullptr;
}


RenderSettings& RenderRegistry::settings(const Scene& scene) {
    // Keyed by the scene as well as reset on unload: a scene that never asked
    // before starts from the defaults whatever came before it.
    if (settingsScene_ != &scene) {
        settings_ = RenderSettings{};
        settingsScene_ = &scene;
    }
    return settings_;
}

void RenderRegistry::onSceneUnload() {
    settings_ = RenderSettings{};
    settingsScene_ = nullptr;
}

RenderSettings& renderSettings(Scene& scene) { return RenderRegistry::install(scene.engine()).settings(scene); }

}  // namespace engine
