// A scene object: a name, a tag, a layer, an active flag, a transform in the
// scene's hierarchy and the components attached to it. Owned by its scene;
// refer to it from elsewhere through Handle<GameObject>.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/handle.hpp"
#include "engine/core/transform.hpp"

namespace engine {

class Scene;

class GameObject final : public Tracked {
public:
    GameObject(Scene& scene, std::string name);
    ~GameObject();

    std::string name;
    std::string tag = "Untagged";
    int layer = 0;

    Scene& scene() const { return scene_; }
    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void setActive(bool active);
    bool isDestroying() const { return destroying_; }
    bool compareTag(const std::string& t) const { return tag == t; }

    template <class T, class... Args>
    T& addComponent(Args&&... args) {
        auto owned = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *owned;
        attach(std::move(owned), frameHooksOf<T>());
        return ref;
    }

    template <class T>
    T* getComponent() const {
        for (auto& c : components_)
            if (!c->destroying_)
                if (auto* t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }

    template <class T>
    std::vector<T*> getComponents() const {
        std::vector<T*> out;
        for (auto& c : components_)
            if (!c->destroying_)
                if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        return out;
    }

    // Calls f(T&) for each component getComponents<T>() would list, without the list.
    template <class T, class F>
    void forEachComponent(F&& f) const {
        for (auto& c : components_)
            if (!c->destroying_)
                if (auto* t = dynamic_cast<T*>(c.get())) f(*t);
    }

    // Calls f(T&) for each component getComponentsInChildren<T>() would list,
    // in its order, without the list.
    template <class T, class F>
    void forEachComponentInChildren(F&& f, bool includeInactive = false) {
        if (!includeInactive && !activeInHierarchy_) return;
        forEachComponent<T>(f);
        for (Transform* c : transform_.children()) c->gameObject().forEachComponentInChildren<T>(f, includeInactive);
    }

    // Depth first, this object included.
    template <class T>
    T* getComponentInChildren(bool includeInactive = false) {
        if (!includeInactive && !activeInHierarchy_) return nullptr;
        if (auto* t = getComponent<T>()) return t;
        for (Transform* c : transform_.children())
            if (auto* t = c->gameObject().getComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }

    template <class T>
    std::vector<T*> getComponentsInChildren(bool includeInactive = false) {
        std::vector<T*> out;
        collectInChildren(out, includeInactive);
        return out;
    }

    template <class T>
    T* getComponentInParent() {
        for (Transform* t = &transform_; t; t = t->parent())
            if (auto* c = t->gameObject().getComponent<T>()) return c;
        return nullptr;
    }

    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
    // "root/child/this", for logs and the driver.
    std::string path() const;

private:
    friend class Scene;
    friend class Engine;
    friend class Transform;

    template <class T>
    void collectInChildren(std::vector<T*>& out, bool includeInactive) {
        if (!includeInactive && !activeInHierarchy_) return;
        for (T* c : getComponents<T>()) out.push_back(c);
        for (Transform* c : transform_.children())
            c->gameObject().collectInChildren(out, includeInactive);
    }
    void attach(std::unique_ptr<Component> c, uint8_t frameHooks);
    // Recomputes activeInHierarchy below here and runs enable/disable hooks.
    void refreshActive();

    Scene& scene_;
    Transform transform_;
    std::vector<std::unique_ptr<Component>> components_;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = true;
    bool destroying_ = false;
};

// A transform is named through its object, which owns it: a handle to one
// goes null with its object.
template <>
class Handle<Transform> {
public:
    Handle() = default;
    Handle(std::nullptr_t) {}
    Handle(Transform* target) : object_(target ? &target->gameObject() : nullptr) {}
    Handle(Transform& target) : object_(target.gameObject()) {}

    Transform* get() const {
        GameObject* o = object_.get();
        return o ? &o->transform() : nullptr;
    }
    Transform* operator->() const { return get(); }
    Transform& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const Handle& o) const { return object_ == o.object_; }
    void reset() { object_.reset(); }

private:
    Handle<GameObject> object_;
};

}  // namespace engine
