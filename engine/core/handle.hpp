// Handles to scene objects and components that go stale safely. Each engine
// keeps a registry of what its scene holds; a handle names a slot of one
// engine's registry, the slot's generation and the type of what was put
// there, so a handle to something destroyed, to something of another type or
// to another engine's object resolves to null instead of dangling.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <typeinfo>
#include <vector>

namespace engine {

class Tracked;

// What a handle holds, without its type parameter. A default one is null.
struct HandleId {
    uint32_t index = 0;
    uint32_t generation = 0;  // 0 is never a live generation
    uint32_t engine = 0;      // the serial of the engine whose registry holds it
    uint32_t type = 0;        // the target's type, numbered by that registry
    bool operator==(const HandleId&) const = default;
};

// One engine's register of everything a handle can name. Main thread only.
class HandleRegistry {
public:
    explicit HandleRegistry(uint32_t engineSerial) : engine_(engineSerial) {}
    HandleRegistry(const HandleRegistry&) = delete;
    HandleRegistry& operator=(const HandleRegistry&) = delete;

    // `type` is the target's own (most derived) type.
    HandleId add(Tracked& t, const std::type_info& type);
    void remove(HandleId id);
    Tracked* resolve(HandleId id) const {
        if (id.engine != engine_ || id.index >= slots_.size()) return nullptr;
        const Slot& slot = slots_[id.index];
        return slot.generation == id.generation && slot.type == id.type ? slot.ptr : nullptr;
    }
    size_t liveCount() const { return slots_.size() - free_.size(); }
    uint32_t engineSerial() const { return engine_; }

    // The registry of the engine that runs now, which handles resolve in.
    static HandleRegistry* current() { return current_; }
    static void setCurrent(HandleRegistry* r) { current_ = r; }

private:
    struct Slot {
        Tracked* ptr = nullptr;
        uint32_t generation = 1;
        uint32_t type = 0;
    };
    uint32_t typeNumber(const std::type_info& type);

    const uint32_t engine_;
    std::vector<Slot> slots_;
    std::vector<uint32_t> free_;
    std::vector<const std::type_info*> types_;  // type number - 1 → type
    static inline HandleRegistry* current_ = nullptr;
};

// Base of everything a Handle can point at. The engine registers it when it
// joins a scene (an object when made, a component when attached) and it
// leaves the registry as it is destroyed, so every handle to it goes null.
class Tracked {
public:
    Tracked() = default;
    Tracked(const Tracked&) = delete;
    Tracked& operator=(const Tracked&) = delete;
    HandleId handleId() const { return id_; }

protected:
    virtual ~Tracked() {
        if (registry_) registry_->remove(id_);
    }

private:
    friend class GameObject;
    void track(HandleRegistry& registry, const std::type_info& type) {
        registry_ = &registry;
        id_ = registry.add(*this, type);
    }

    HandleRegistry* registry_ = nullptr;
    HandleId id_;
};

// A non-owning reference to a T (a GameObject or a component type) that
// resolves to nullptr once its target has been destroyed, and in any engine
// but the one whose object it names.
template <class T>
class Handle {
public:
    Handle() = default;
    Handle(std::nullptr_t) {}
    Handle(T* target) : id_(target ? target->handleId() : HandleId{}) {}
    Handle(T& target) : id_(target.handleId()) {}
    template <class U>
        requires std::is_convertible_v<U*, T*>
    Handle(const Handle<U>& other) : id_(other.id()) {}

    // A handle from an id kept without its type: null unless the id names a
    // live T of the running engine.
    static Handle fromId(HandleId id) {
        Handle h;
        const HandleRegistry* r = HandleRegistry::current();
        if (Tracked* t = r ? r->resolve(id) : nullptr; t && dynamic_cast<T*>(t)) h.id_ = id;
        return h;
    }

    T* get() const {
        const HandleRegistry* r = HandleRegistry::current();
        return r ? static_cast<T*>(r->resolve(id_)) : nullptr;
    }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const Handle& o) const { return id_ == o.id_; }
    void reset() { id_ = {}; }
    HandleId id() const { return id_; }

private:
    HandleId id_;
};

}  // namespace engine
