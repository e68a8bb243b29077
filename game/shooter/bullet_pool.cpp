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

bool BulletPool::giveBack(engine::GameObject& shot) {
    for (Shot& s : shots_)
        if (s.root.get() == &shot) {
            if (shot.isDestroying()) return false;
            if (!s.idle) {
                s.idle = true;
                shot.setActive(false);
            }
            return true;
        }
    return false;
}

size_t BulletPool::idleCount() const {
    return static_cast<size_t>(
        std::count_if(shots_.begin(), shots_.end(), [](const Shot& s) { return s.idle && s.root; }));
}

}  // namespace game
