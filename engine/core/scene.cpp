/*
 * Holds the scene's objects and components in flat lists and takes them out in two steps. objects_
 * owns the game objects, which own their components; the component lists hold plain pointers.
 * Creation appends, which gives the lists their order. Release puts null where an entry stood, so
 * a walk by index keeps its place, and lookups skip the nulls. compact later closes the gaps,
 * except in the per-type lists, which their next lookup tidies.
 */
#include "engine/core/scene.hpp"

#include <algorithm>

#include "engine/core/engine.hpp"

namespace engine {

Scene::Scene(Engine& engine, int buildIndex) : engine_(engine), buildIndex_(buildIndex) {
    // The list a destroy walks an object's subtree with: a creature's is a
    // few tens of objects, so the first death of a fight needs no heap.
    releasing_.reserve(64);
}

Scene::~Scene() {
    // Children before parents is not needed: objects hold no ownership of each other.
    components_.clear();
    byType_.clear();
    fixedUpdaters_.clear();
    updaters_.clear();
    lateUpdaters_.clear();
    objects_.clear();
}

// The object sits behind a unique_ptr, so the returned reference stays good when objects_ grows.
// Parenting passes false to setParent: the local pose is kept and read relative to the parent.
GameObject& Scene::createObject(std::string name, Transform* parent) {
    objects_.push_back(std::make_unique<GameObject>(*this, std::move(name)));
    GameObject& o = *objects_.back();
    if (parent) o.transform().setParent(parent, false);
    return o;
}

// Matches from the last name upwards. For "a/b/c" the object must be named c, its parent b and the
// grandparent a; what lies above a is not looked at, so the path need not start at a root.
static bool matchesPath(const GameObject& o, std::string_view path) {
    const Transform* t = &o.transform();
    while (true) {
        const size_t slash = path.rfind('/');
        const std::string_view last = slash == std::string_view::npos ? path : path.substr(slash + 1);
        if (!t || t->gameObject().name != last) return false;
        if (slash == std::string_view::npos) return true;
        path = path.substr(0, slash);
        t = t->parent();
    }
}

GameObject* Scene::find(std::string_view nameOrPath, bool includeInactive) const {
    for (auto& o : objects_)
        if (o && (includeInactive || o->activeInHierarchy()) && matchesPath(*o, nameOrPath)) return o.get();
    return nullptr;
}

GameObject* Scene::findWithTag(const std::string& tag) const {
    for (auto& o : objects_)
        if (o && o->activeInHierarchy() && o->tag == tag) return o.get();
    return nullptr;
}

std::vector<GameObject*> Scene::findGameObjectsWithTag(const std::string& tag) const {
    std::vector<GameObject*> out;
    forEachGameObjectWithTag(tag, [&](GameObject& o) { out.push_back(&o); });
    return out;
}

std::vector<GameObject*> Scene::objects() const {
    std::vector<GameObject*> out;
    for (auto& o : objects_)
        if (o) out.push_back(o.get());
    return out;
}

std::vector<GameObject*> Scene::rootObjects() const {
    std::vector<GameObject*> out;
    for (auto& o : objects_)
        if (o && !o->transform().parent()) out.push_back(o.get());
    return out;
}

size_t Scene::objectCount() const {
    return static_cast<size_t>(std::count_if(objects_.begin(), objects_.end(), [](auto& o) { return o != nullptr; }));
}

// hooks_ has to be set before this call and stay as it is afterwards, because forgetComponent
// picks the lists to clear by the same bits. A type list exists only once its type has been looked
// up, and each one decides by cast whether c belongs in it.
void Scene::addComponent(Component& c) {
    components_.push_back(&c);
    for (auto& [type, list] : byType_)
        if (list.holds(&c)) list.items.push_back(&c);
    if (c.hooks_ & kHookFixedUpdate) fixedUpdaters_.push_back(&c);
    if (c.hooks_ & kHookUpdate) updaters_.push_back(&c);
    if (c.hooks_ & kHookLateUpdate) lateUpdaters_.push_back(&c);
}

void Scene::forgetComponent(Component& c) {
    const auto clear = [&](std::vector<Component*>& list) {
        // Newer components are released more often than old ones: look from the back.
        auto it = std::find(list.rbegin(), list.rend(), &c);
        if (it != list.rend()) *it = nullptr;
    };
    clear(components_);
    for (auto& [type, list] : byType_)
        if (list.holds(&c)) {
            clear(list.items);
            list.needsCompact = true;
        }
    if (c.hooks_ & kHookFixedUpdate) clear(fixedUpdaters_);
    if (c.hooks_ & kHookUpdate) clear(updaters_);
    if (c.hooks_ & kHookLateUpdate) clear(lateUpdaters_);
}

// Erasing the owner's unique_ptr destroys c, so the lists must drop their pointers first and c
// must not be used afterwards.
void Scene::releaseComponent(Component& c) {
    forgetComponent(c);
    auto& owned = c.owner_->components_;
    auto oit = std::find_if(owned.begin(), owned.end(), [&](auto& p) { return p.get() == &c; });
    needsCompact_ = true;
    if (oit != owned.end()) owned.erase(oit);
}

void Scene::release(GameObject& o) {
    // Detach first so the parent's child list never names a freed object.
    if (Transform* p = o.transform().parent()) {
        auto& siblings = p->children_;
        siblings.erase(std::find(siblings.begin(), siblings.end(), &o.transform()));
        o.transform().parent_ = nullptr;
    }
    std::vector<GameObject*>& subtree = releasing_;
    subtree.assign(1, &o);
    // Breadth first, with the list as its own queue: o with children A and B, and C under A, gives
    // o, A, B, C. The index survives the reallocation a push_back may cause.
    for (size_t i = 0; i < subtree.size(); ++i)
        for (Transform* c : subtree[i]->transform().children()) subtree.push_back(&c->gameObject());
    // Every component of the subtree leaves the lists before the first object is freed, so no list
    // points at a freed component while the loop below runs.
    for (GameObject* g : subtree)
        for (auto& c : g->components_) forgetComponent(*c);
    for (GameObject* g : subtree) {
        auto it = std::find_if(objects_.begin(), objects_.end(), [&](auto& p) { return p.get() == g; });
        if (it != objects_.end()) it->reset();
    }
    subtree.clear();
    needsCompact_ = true;
}

// Entries shift here, so no walk by index over these lists may be under way.
void Scene::compact() {
    if (!needsCompact_) return;
    std::erase(components_, nullptr);
    std::erase(fixedUpdaters_, nullptr);
    std::erase(updaters_, nullptr);
    std::erase(lateUpdaters_, nullptr);
    std::erase(objects_, nullptr);
    needsCompact_ = false;
}

}  // namespace engine
