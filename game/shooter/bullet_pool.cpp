#include "game/shooter/bullet_pool.hpp"

#include <algorithm>

#include "engine/physics/rigidbody.hpp"
#include "game/shooter/bullet.hpp"

namespace game {

namespace {

// Every object below `o`, depth first, without making a list.
template <class F>
void forEachBelow(engine::GameObject& o, F&& f) {
    for (engine::Transform* child : o.transform().children()) {
        f(child->gameObject());
        forEachBelow(child->gameObject(), f);
    }
}

template <class F>
void forEachInShot(engine::GameObject& root, F&& f) {
    f(root);
    forEachBelow(root, f);
}

}  // namespace

engine::GameObject& BulletPool::take(const engine::Template& make, const engine::Vec3& position,
                                     const engine::Quat& rotation) {
    // A kept shot destroyed by something else is simply forgotten.
    std::erase_if(shots_, [](const Shot& s) { return !s.root || s.root->isDestroying(); });
    for (Shot& s : shots_)
        if (s.idle) {
            reset(s, position, rotation);
            return *s.root;
        }

    engine::GameObject& root = engine::instantiate(make, position, rotation);
    Shot& s = shots_.emplace_back();
    s.root = root;
    // Taken before anything moves: the layout the template gave.
    forEachBelow(root, [&](engine::GameObject& o) {
        const engine::Transform& t = o.transform();
        s.parts.push_back({o, t.localPosition(), t.localRotation(), t.localScale(), o.activeSelf()});
    });
    return root;
}

void BulletPool::reset(Shot& s, const engine::Vec3& position, const engine::Quat& rotation) {
    engine::GameObject& root = *s.root;
    // The root is still off: nothing below wakes up while it is laid out again.
    for (const Part& p : s.parts)
        if (engine::GameObject* o = p.object.get()) {
            engine::Transform& t = o->transform();
            t.setLocalPosition(p.localPosition);
            t.setLocalRotation(p.localRotation);
            t.setLocalScale(p.localScale);
            o->setActive(p.activeSelf);
        }
    root.transform().setPosition(position);
    root.transform().setRotation(rotation);
    // A body switched off keeps its velocity for when it is back; a new shot has none.
    forEachInShot(root, [](engine::GameObject& o) {
        if (auto* body = o.getComponent<engine::Rigidbody>()) {
            body->setVelocity(engine::Vec3(0));
            body->setAngularVelocity(engine::Vec3(0));
        }
    });
    s.idle = false;
    root.setActive(true);
    forEachInShot(root, [](engine::GameObject& o) {
        if (auto* b = o.getComponent<Bullet>()) b->Rearm();
    });
}

BulletPool::Shot* BulletPool::shotOf(const engine::GameObject& root) {
    for (Shot& s : shots_)
        if (s.root.get() == &root) return &s;
    return nullptr;
}

bool BulletPool::retire(engine::GameObject& object) {
    if (object.isDestroying()) return false;
    const engine::Transform* parent = object.transform().parent();
    const engine::GameObject& root = parent ? parent->gameObject() : object;
    if (!shotOf(root)) return false;
    // Room for a busy frame's hits, taken once.
    if (retired_.capacity() == 0) retired_.reserve(64);
    retired_.push_back(object);
    return true;
}

void BulletPool::putAwayRetired() {
    for (const auto& h : retired_) {
        engine::GameObject* o = h.get();
        if (!o || o->isDestroying()) continue;
        o->setActive(false);
        if (Shot* s = shotOf(*o)) s->idle = true;
    }
    retired_.clear();
}

size_t BulletPool::idleCount() const {
    return static_cast<size_t>(
        std::count_if(shots_.begin(), shots_.end(), [](const Shot& s) { return s.idle && s.root; }));
}

}  // namespace game
