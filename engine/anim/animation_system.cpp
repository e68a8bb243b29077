#include "engine/anim/animation_system.hpp"

#include <memory>

#include "engine/anim/animator.hpp"

namespace engine {

AnimationSystem::AnimationSystem(Engine& engine) : System(SystemKind::Animation), engine_(&engine) {
    // Animators enabled before the system came join now; later ones join themselves.
    for (Animator* a : engine.scene().findObjectsOfType<Animator>())
        if (a->isLive()) animators_.add(*a);
    engine.addSystem(*this);
}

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
    // An event handler may switch animators off (they leave the walk) or make
    // new ones (they move from the next frame). One enabled since the pending
    // starts waits for its start.
    animators_.forEach([gameDt](Animator& a) {
        if (a.started()) a.advance(gameDt);
    });
}

}  // namespace engine
