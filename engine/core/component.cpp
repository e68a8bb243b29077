/*
 * Passes a component's state changes and routine calls on to the engine, reached through its owner
 * object and scene.
 */
#include "engine/core/component.hpp"

#include "engine/core/debug.hpp"
#include "engine/core/engine.hpp"

namespace engine {

Component::~Component() = default;

Transform& Component::transform() const { return owner_->transform(); }

bool Component::isDestroying() const { return destroying_ || (owner_ && owner_->isDestroying()); }

bool Component::isActiveAndEnabled() const { return enabled_ && owner_ && owner_->activeInHierarchy(); }

void Component::setEnabled(bool enabled) {
    // Setting the same value again must not run the hooks again.
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    // Hooks such as onEnable or onDisable can run inside this call. Without an owner only the flag
    // is kept.
    if (owner_) owner_->scene().engine().refreshComponent(*this);
}

RoutineHandle Component::startRoutine(Routine routine) {
    Engine& e = owner_->scene().engine();
    // A disabled component may still start routines; refusal gives an empty handle.
    if (!owner_->activeInHierarchy() || destroying_ || e.unloading_) {
        Debug::logError("routine not started: " + owner_->path() + " is inactive");
        return {};
    }
    return e.routines().start(*this, std::move(routine));
}

void Component::stopRoutine(RoutineHandle h) { owner_->scene().engine().routines().stop(h); }

void Component::stopAllRoutines() { owner_->scene().engine().routines().stopAllOf(*this); }

}  // namespace engine
