// Base of everything attached to a scene object. The engine calls the hooks:
//   awake       once, when the object is first active in the hierarchy
//               (after the scene or template that made it is fully built)
//   onEnable    each time it becomes enabled and active (after awake)
//   start       once, before its first update, while enabled and active
//   fixedUpdate each fixed step of 0.02 s of game time
//   update      each frame;  lateUpdate after routines and tweens
//   onDisable   each time it stops being enabled and active
//   onDestroy   when destroyed (at the end of the frame) or the scene unloads
#pragma once

#include <cstdint>

#include "engine/core/handle.hpp"
#include "engine/core/routine.hpp"

namespace engine {

class GameObject;
class Transform;
class Collider;
struct Collision;

class Component : public Tracked {
public:
    virtual ~Component();

    GameObject& gameObject() const { return *owner_; }
    Transform& transform() const;

    bool enabled() const { return enabled_; }
    void setEnabled(bool enabled);
    bool isActiveAndEnabled() const;
    bool started() const { return started_; }
    // Between its onEnable and its onDisable.
    bool isLive() const { return live_; }
    // Rises with each component the engine is given, across scenes: sorts
    // components in the order they were made.
    uint64_t creationOrder() const { return creationOrder_; }
    // Destroyed this frame (it goes at the end of the frame), or its object is.
    bool isDestroying() const;

    // Routines owned by this component.
    RoutineHandle startRoutine(Routine routine);
    void stopRoutine(RoutineHandle h);
    void stopAllRoutines();

    virtual void awake() {}
    virtual void onEnable() {}
    virtual void start() {}
    virtual void fixedUpdate() {}
    virtual void update() {}
    virtual void lateUpdate() {}
    virtual void onDisable() {}
    virtual void onDestroy() {}

    // Reports from physics (after each fixed step) and from visibility (each
    // frame before rendering); only enabled components of active objects get them.
    virtual void onTriggerEnter(Collider& /*other*/) {}
    virtual void onTriggerExit(Collider& /*other*/) {}
    virtual void onCollisionEnter(const Collision& /*collision*/) {}
    virtual void onBecameVisible() {}
    virtual void onBecameInvisible() {}

protected:
    Component() = default;

private:
    friend class GameObject;
    friend class Engine;
    friend class Scene;

    GameObject* owner_ = nullptr;
    uint64_t creationOrder_ = 0;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool live_ = false;        // awake ran and it is enabled in an active hierarchy
    bool destroying_ = false;
};

}  // namespace engine
