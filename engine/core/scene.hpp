// The loaded scene: owns every scene object, in creation order, and answers
// lookups by name, path, tag and component type.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/game_object.hpp"

namespace engine {

class Engine;

class Scene {
public:
    Scene(Engine& engine, int buildIndex);
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    Engine& engine() const { return engine_; }
    int buildIndex() const { return buildIndex_; }

    GameObject& createObject(std::string name, Transform* parent = nullptr);

    // First object, in creation order, whose name is `nameOrPath` or whose
    // ancestry ends with the path "a/b/c". Active objects only, unless asked.
    GameObject* find(std::string_view nameOrPath, bool includeInactive = false) const;
    GameObject* findWithTag(const std::string& tag) const;
    std::vector<GameObject*> findGameObjectsWithTag(const std::string& tag) const;
    // Calls f(GameObject&) for each object findGameObjectsWithTag would list,
    // without making the list.
    template <class F>
    void forEachGameObjectWithTag(const std::string& tag, F&& f) const;

    template <class T>
    T* findObjectOfType(bool includeInactive = false) const {
        for (Component* c : components_)
            if (c && (includeInactive || c->gameObject().activeInHierarchy()))
                if (auto* t = dynamic_cast<T*>(c)) return t;
        return nullptr;
    }

    template <class T>
    std::vector<T*> findObjectsOfType(bool includeInactive = false) const {
        std::vector<T*> out;
        for (Component* c : components_)
            if (c && (includeInactive || c->gameObject().activeInHierarchy()))
                if (auto* t = dynamic_cast<T*>(c)) out.push_back(t);
        return out;
    }

    // Calls f(T&) for each component of type T, as findObjectsOfType lists
    // them, without making the list.
    template <class T, class F>
    void forEachObjectOfType(F&& f, bool includeInactive = false) const {
        for (Component* c : components_)
            if (c && (includeInactive || c->gameObject().activeInHierarchy()))
                if (auto* t = dynamic_cast<T*>(c)) f(*t);
    }

    // Every object, in creation order (destroyed ones are gone after the frame's flush).
    std::vector<GameObject*> objects() const;
    std::vector<GameObject*> rootObjects() const;
    size_t objectCount() const;

private:
    friend class Engine;
    friend class GameObject;

    // Removes an object and its subtree; the engine has already run their hooks.
    void release(GameObject& o);
    void releaseComponent(Component& c);
    void compact();
    void addComponent(Component& c);
    // Clears c from every list, leaving a null the next compact removes.
    void forgetComponent(Component& c);

    Engine& engine_;
    int buildIndex_;
    std::vector<std::unique_ptr<GameObject>> objects_;  // null = released this frame
    std::vector<Component*> components_;                 // creation order; null = released
    // Per frame hook, those whose type overrides it, in creation order: the
    // frame walks only these. Null = released.
    std::vector<Component*> fixedUpdaters_;
    std::vector<Component*> updaters_;
    std::vector<Component*> lateUpdaters_;
    bool needsCompact_ = false;
    // release's walk of a subtree, kept between releases.
    std::vector<GameObject*> releasing_;
};

template <class F>
void Scene::forEachGameObjectWithTag(const std::string& tag, F&& f) const {
    for (auto& o : objects_)
        if (o && o->activeInHierarchy() && o->tag == tag) f(*o);
}

}  // namespace engine
