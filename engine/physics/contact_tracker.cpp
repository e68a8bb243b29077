#include "engine/physics/contact_tracker.hpp"

#include <algorithm>

namespace engine::physics_detail {

namespace {

Vec3 velocityOf(const ColliderRecord& r) {
    if (!r.body || !r.body->body) return Vec3(0);
    const btRigidBody& b = *r.body->body;
    // A dynamic body has already been pushed back by the solver: what it met
    // the other side with is the velocity it went into the step with.
    return b.isKinematicObject() ? toVec(b.getLinearVelocity()) : r.body->velocityBeforeStep;
}

}  // namespace

std::vector<ContactTracker::Event> ContactTracker::update(btDispatcher& dispatcher) {
    std::vector<Event> events;
    std::vector<Pair> now;
    std::unordered_set<Key, KeyHash> nowSet;

    const int manifolds = dispatcher.getNumManifolds();
    for (int i = 0; i < manifolds; ++i) {
        const btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
        const int contacts = m->getNumContacts();
        for (int j = 0; j < contacts; ++j) {
            const btManifoldPoint& p = m->getContactPoint(j);
            const ColliderRecord* r0 = recordOf(m->getBody0(), p.m_index0);
            const ColliderRecord* r1 = recordOf(m->getBody1(), p.m_index1);
            if (!r0 || !r1 || r0 == r1) continue;
            // A body's trigger overlapping its own solid parts is no news.
            if (r0->body && r0->body == r1->body) continue;
            const bool trigger = r0->trigger || r1->trigger;
            // Bullet keeps points that are slightly apart too; a volume counts
            // as entered only once it is overlapped.
            if (trigger && p.getDistance() >= 0) continue;
            // Controllers hear about trigger volumes only: their solid contacts are sweeps.
            if (!trigger && (r0->character || r1->character)) continue;

            const bool swap = std::less<const Collider*>()(r1->collider, r0->collider);
            const ColliderRecord* ra = swap ? r1 : r0;
            const ColliderRecord* rb = swap ? r0 : r1;
            const Key key{ra->collider, rb->collider};
            if (!nowSet.insert(key).second) continue;
            now.push_back({key, trigger});
            if (touchingSet_.count(key)) continue;

            Event e{trigger ? Event::Type::TriggerEnter : Event::Type::CollisionEnter, ra->collider, rb->collider};
            // Midway: when they first meet they may already overlap a little.
            e.point = toVec((p.getPositionWorldOnA() + p.getPositionWorldOnB()) * 0.5f);
            // Bullet's normal points from body 1 towards body 0.
            const Vec3 n = toVec(p.m_normalWorldOnB);
            e.normalTowardsA = swap ? -n : n;
            e.velocityA = velocityOf(*ra);
            e.velocityB = velocityOf(*rb);
            events.push_back(e);
        }
    }
    for (const Pair& p : touching_)
        if (p.trigger && !nowSet.count(p.key))
            events.push_back(
                {Event::Type::TriggerExit, const_cast<Collider*>(p.key.a), const_cast<Collider*>(p.key.b)});
    touching_ = std::move(now);
    touchingSet_ = std::move(nowSet);
    return events;
}

void ContactTracker::forget(const Collider* c) {
    std::erase_if(touching_, [c](const Pair& p) { return p.key.a == c || p.key.b == c; });
    std::erase_if(touchingSet_, [c](const Key& k) { return k.a == c || k.b == c; });
}

void ContactTracker::clear() {
    touching_.clear();
    touchingSet_.clear();
}

}  // namespace engine::physics_detail
