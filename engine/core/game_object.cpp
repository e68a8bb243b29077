/*
 * Builds a scene object, takes ownership of its components and keeps active state consistent down
 * the hierarchy. Attaching registers a component for handles before the scene and then the engine
 * are told of it. A change of the active flag spreads from parent to children.
 */
#include "engine/core/game_object.hpp"

#include "engine/core/engine.hpp"
#include "engine/core/expect.hpp"

namespace engine {

GameObject::GameObject(Scene& scene, std::string n) : name(std::move(n)), scene_(scene), transform_(*this) {
    track(scene.engine().handles(), typeid(GameObject));
}

GameObject::~GameObject() = default;

void GameObject::attach(std::unique_ptr<Component> c, uint8_t frameHooks) {
    GRISK_EXPECT(!destroying_, "addComponent: the object is being destroyed");
    GRISK_EXPECT(!c->owner_, "a component was attached twice");
    c->track(scene_.engine().handles(), typeid(*c));
    c->owner_ = this;
    c->hooks_ = frameHooks;
    Component& ref = *c;
    components_.push_back(std::move(c));
    scene_.addComponent(ref);
    scene_.engine().componentAttached(ref);
}

void GameObject::setActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    refreshActive();
}

void GameObject::refreshActive() {
    const Transform* p = transform_.parent();
    const bool now = activeSelf_ && (!p || p->gameObject().activeInHierarchy_);
    // An unchanged result ends the walk, since children depend only on this value and their own
    // flag. A child switched off itself stays inactive when its parent comes back, and nothing
    // below it is visited.
    if (now == activeInHierarchy_) return;
    activeInHierarchy_ = now;
    Engine& e = scene_.engine();
    // Indexes, not iterators: a hook may add components or children.
    for (size_t i = 0; i < components_.size(); ++i) e.refreshComponent(*components_[i]);
    for (size_t i = 0; i < transform_.children().size(); ++i)
        transform_.children()[i]->gameObject().refreshActive();
}

std::string GameObject::path() const {
    std::string p = name;
    for (const Transform* t = transform_.parent(); t; t = t->parent()) p = t->gameObject().name + "/" + p;
    return p;
}

}  // namespace engine
