// The places in the frame where engine systems run, and the one table that
// fixes which system runs before which. The order is decided here, not by
// whichever install call the app happens to make first.
#pragma once

#include <array>
#include <cstddef>

namespace engine {

// Named by where they fall in the frame (see the frame order in engine.hpp).
enum class FrameStage {
    Input,            // after key input and the main-thread queue, before the pending starts
    FixedStep,        // in each fixed step, after the components' fixedUpdate
    AfterRoutines,    // after update and the routines, before lateUpdate
    AfterLateUpdate,  // after lateUpdate, before the deferred destroys
    SceneUnload,      // before the scene's objects are discarded
};

// What a system is, as far as the order cares. Systems of one kind run in the
// order they were added.
enum class SystemKind {
    AdOverlay,
    Tweens,
    Animation,
    Audio,
    Visibility,
    Physics,
    Navigation,
    UiEvents,
    Game,
};

// Every stage runs its systems in this order.
inline constexpr std::array kSystemOrder = {
    // Input: shows or takes down a full-screen ad canvas before the UI routes
    // this frame's touches, so the ad takes every touch from its first frame.
    SystemKind::AdOverlay,
    // AfterRoutines: tweens, then animators, so a clip's pose wins over a
    // tween on the same transform; both before the agents move.
    SystemKind::Tweens,
    SystemKind::Animation,
    // Input: the backend catches up with the frame's time before anything plays.
    SystemKind::Audio,
    // AfterLateUpdate: reports what became visible once every pose is final.
    SystemKind::Visibility,
    // FixedStep: steps the world after the components' fixedUpdate.
    SystemKind::Physics,
    // Input: builds the navmesh a new scene's sources want, before the first
    // starts ask for paths; AfterRoutines: agents move after this frame's
    // tweens and animators.
    SystemKind::Navigation,
    // Input: touches reach the UI last, over the world as the systems above left it.
    SystemKind::UiEvents,
    // The game's own systems run after the engine's.
    SystemKind::Game,
};

// The place of a kind in kSystemOrder: lower runs first.
constexpr std::size_t systemOrder(SystemKind kind) {
    for (std::size_t i = 0; i < kSystemOrder.size(); ++i)
        if (kSystemOrder[i] == kind) return i;
    return kSystemOrder.size();
}

static_assert([] {
    for (std::size_t i = 0; i < kSystemOrder.size(); ++i)
        if (systemOrder(static_cast<SystemKind>(i)) == kSystemOrder.size()) return false;
    return kSystemOrder.size() == static_cast<std::size_t>(SystemKind::Game) + 1;
}(), "every system kind has one place in the order");

}  // namespace engine
