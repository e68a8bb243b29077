// The engine system that moves every Animator on, in the AfterRoutines stage
// of each frame (after update and routines, before lateUpdate) with that
// frame's game time. Only animators that are enabled, on active objects and started run.
//
// Setting up: the app calls AnimationSystem::install(engine) once after making
// the engine (tests do the same); the engine owns it and destroys it with itself.
#pragma once

#include "engine/core/engine.hpp"

namespace engine {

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

private:
    explicit AnimationSystem(Engine& engine);

    Engine* engine_;
};

}  // namespace engine
