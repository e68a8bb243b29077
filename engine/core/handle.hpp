// Handles to scene objects and components that go stale safely: a handle is an
// index into one registry plus the generation of the slot, so a handle to
// something destroyed resolves to null instead of dangling.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <vector>

namespace engine {

class Tracked;

// The registry of everything a handle can name. Main thread only.
class HandleRegistry {
public:
    struct Id {
        uint32_t index = 0;
        uint32_t generation = 0;  // 0 is never a live generation: a default Id is null
        bool operator==(const Id&) const = default;
    };

    static Id add(Tracked* t);
    static void remove(Id id);
    static Tracked* resolve(Id id);
    static size_t liveCount();

private:
    struct Slot {
        Tracked* ptr = nullptr;
        uint32_t generation = 1;
    };
    static std::vector<Slot>& slots();
    static std::vector<uint32_t>& freeList();
};

// Base of everything a Handle can point at. Registers on construction and
// unregisters on destruction, so every handle to it goes null at once.
class Tracked {
public:
    Tracked() : id_(HandleRegistry::add(this)) {}
    Tracked(const Tracked&) = delete;
    Tracked& operator=(const Tracked&) = delete;
    HandleRegistry::Id trackedId() const { return id_; }

protected:
    ~Tracked() { HandleRegistry::remove(id_); }

private:
    HandleRegistry::Id id_;
};

// A non-owning reference to a T (a GameObject or a component type) that
// resolves to nullptr once its target has been destroyed.
template <class T>
class Handle {
public:
    Handle() = default;
    Handle(std::nullptr_t) {}
    Handle(T* target) : id_(target ? target->trackedId() : HandleRegistry::Id{}) {}
    Handle(T& target) : id_(target.trackedId()) {}
    template <class U>
        requires std::is_convertible_v<U*, T*>
    Handle(const Handle<U>& other) : Handle(other.get()) {}

    T* get() const { return static_cast<T*>(HandleRegistry::resolve(id_)); }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const Handle& o) const { return id_ == o.id_; }
    void reset() { id_ = {}; }

private:
    HandleRegistry::Id id_;
};

}  // namespace engine
