// The engine system that moves every Animator on, in the AfterRoutines stage
// of each frame (after update and routines, before lateUpdate) with that
// frame's game time. Only animators that are enabled, on active objects and
// started run; they join the system's list as they are enabled, so a frame
// costs nothing for the rest of the scene.
//
// Setting up: the app calls AnimationSystem::install(engine) once after making
// the engine (tests do the same); the engine owns it and destroys it with itself.
#pragma once

#include "engine/core/component_list.hpp"
#include "engine/core/engine.hpp"

namespace engine {

class Animator;

class AnimationSystem final : public System {
public:
    // The engine's system, made and registered if it has none.
    static AnimationSystem& install(Engine& engine);
    // The current engine's system, or null.
    static AnimationSystem* find();

    ~AnimationSystem() override;
    AnimationSystem(const AnimationSystem&) = delete;
    AnimationSystem& operator=(const AnimationSystem&) = delete;

    void onAfterRoutines(double gameDt) override;

    // The animators it moves on: enabled ones in active objects, in the order they were made.
    size_t animatorCount() const { return animators_.size(); }

private:
    friend class Animator;

    explicit AnimationSystem(Engine& engine);

    Engine* engine_;
    ComponentList<Animator> animators_;
};

}  // namespace engine
