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
#include <type_traits>

#include "engine/core/handle.hpp"
#include "engine/core/routine.hpp"

namespace engine {

class GameObject;
class Transform;
class Collider;
struct Collision;

// The frame hooks the engine walks over every component; a component is put
// on the list of a hook only when its type overrides it.
enum ComponentHook : uint8_t {
    kHookFixedUpdate = 1 << 0,
    kHookUpdate = 1 << 1,
    kHookLateUpdate = 1 << 2,
    kAllFrameHooks = kHookFixedUpdate | kHookUpdate | kHookLateUpdate,
};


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
    uint8_t hooks_ = kAllFrameHooks;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool live_ = false;        // awake ran and it is enabled in an active hierarchy
    bool destroying_ = false;
};

namespace detail {
// True unless `name` in T is Component's own, unoverridden member.
#define GRISK_OVERRIDES_HOOK(name)                                                        \
    template <class T>                                                                    \
    constexpr bool overrides_##name() {                                                   \
        if constexpr (requires { &T::name; })                                             \
            return !std::is_same_v<decltype(&T::name), void (Component::*)()>;            \
        else                                                                              \
            return true;                                                                  \
    }
GRISK_OVERRIDES_HOOK(fixedUpdate)
GRISK_OVERRIDES_HOOK(update)
GRISK_OVERRIDES_HOOK(lateUpdate)
#undef GRISK_OVERRIDES_HOOK
}  // namespace detail

// The frame hooks T overrides, known from its type: `&T::update` names
// Component's own member unless T or a base between redeclares it. A hook T
// cannot name from outside was redeclared private or protected, so it counts.
template <class T>
constexpr uint8_t frameHooksOf() {
    return static_cast<uint8_t>((detail::overrides_fixedUpdate<T>() ? kHookFixedUpdate : 0) |
                                (detail::overrides_update<T>() ? kHookUpdate : 0) |
                                (detail::overrides_lateUpdate<T>() ? kHookLateUpdate : 0));
}

}  // namespace engine
