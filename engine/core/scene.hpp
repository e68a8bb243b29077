// The loaded scene: owns every scene object, in creation order, and answers
// lookups by name, path, tag and component type.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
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
        T* found = nullptr;
        walkType<T>(includeInactive, [&](T& t) {
            found = &t;
            return false;
        });
        return found;
    }

    template <class T>
    std::vector<T*> findObjectsOfType(bool includeInactive = false) const {
        std::vector<T*> out;
        forEachObjectOfType<T>([&](T& t) { out.push_back(&t); }, includeInactive);
        return out;
    }

    // Calls f(T&) for each component of type T, as findObjectsOfType lists
    // them, without making the list.
    template <class T, class F>
    void forEachObjectOfType(F&& f, bool includeInactive = false) const {
        walkType<T>(includeInactive, [&](T& t) {
            f(t);
            return true;
        });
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

    // The components that are a T, per T asked for, in creation order: the
    // lookups by type walk these instead of casting every component of the
    // scene. A list is made by the first lookup of its type and then kept as
    // components come and go. Null = released.
    struct TypeList {
        bool (*holds)(const Component*) = nullptr;
        std::vector<Component*> items;
        bool needsCompact = false;
    };
    mutable std::unordered_map<std::type_index, TypeList> byType_;
    template <class T>
    static T* as(Component* c) {
        if constexpr (std::is_base_of_v<Component, T>)
            return static_cast<T*>(c);
        else
            return dynamic_cast<T*>(c);
    }
    // f(T&) returns false to stop. By index: f may make components, which
    // joins them to the list being walked.
    template <class T, class F>
    void walkType(bool includeInactive, F&& f) const {
        auto [at, made] = byType_.try_emplace(std::type_index(typeid(T)));
        TypeList& list = at->second;
        if (made) {
            list.holds = [](const Component* c) { return dynamic_cast<const T*>(c) != nullptr; };
            for (Component* c : components_)
                if (c && list.holds(c)) list.items.push_back(c);
        } else if (list.needsCompact) {
            std::erase(list.items, nullptr);
            list.needsCompact = false;
        }
        for (size_t i = 0; i < list.items.size(); ++i) {
            Component* c = list.items[i];
            if (c && (includeInactive || c->gameObject().activeInHierarchy()))
                if (!f(*as<T>(c))) return;
        }
    }
    // release's walk of a subtree, kept between releases.
    std::vector<GameObject*> releasing_;
};

template <class F>
void Scene::forEachGameObjectWithTag(const std::string& tag, F&& f) const {
    for (auto& o : objects_)
        if (o && o->activeInHierarchy() && o->tag == tag) f(*o);
}

}  // namespace engine
