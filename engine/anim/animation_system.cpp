#include "engine/anim/animation_system.hpp"

#include <memory>
#include <vector>

#include "engine/anim/animator.hpp"
#include "engine/core/handle.hpp"

namespace engine {

AnimationSystem::AnimationSystem(Engine& engine) : System(SystemKind::Animation), engine_(&engine) { engine.addSystem(*this); }

AnimationSystem::~AnimationSystem() {
    // Only while that engine is alive and still lists this system: the engine
    // may be gone, or a new one may live at the same address.
    if (Engine::hasCurrent() && &Engine::current() == engine_ && engine_->findSystem<AnimationSystem>() == this)
        engine_->removeSystem(*this);
}

AnimationSystem& AnimationSystem::install(Engine& engine) {
    if (auto* s = engine.findSystem<AnimationSystem>()) return *s;
    return engine.adoptSystem(std::unique_ptr<AnimationSystem>(new AnimationSystem(engine)));
}

AnimationSystem* AnimationSystem::find() {
    return Engine::hasCurrent() ? Engine::current().findSystem<AnimationSystem>() : nullptr;
}

void AnimationSystem::onAfterRoutines(double gameDt) {
    // Handles: an event handler may destroy animators or switch off objects.
    std::vector<Handle<Animator>> animators;
    for (Animator* a : engine_->scene().findObjectsOfType<Animator>()) animators.emplace_back(a);
    for (auto& h : animators)
        if (Animator* a = h.get(); a && a->started() && a->isActiveAndEnabled()) a->advance(gameDt);
}

}  // namespace engine
