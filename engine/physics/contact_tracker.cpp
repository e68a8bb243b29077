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

ContactTracker::ContactTracker() {
    touching_.reserve(kContactsRoom);
    touchingKeys_.reserve(kContactsRoom);
    candidates_.reserve(kContactsRoom);
    byKey_.reserve(kContactsRoom);
    now_.reserve(kContactsRoom);
    nowKeys_.reserve(kContactsRoom);
    events_.reserve(kContactsRoom);
}

const std::vector<ContactTracker::Event>& ContactTracker::update(btDispatcher& dispatcher) {
    candidates_.clear();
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
            Event e{trigger ? Event::Type::TriggerEnter : Event::Type::CollisionEnter, ra->collider, rb->collider};
            // Midway: when they first meet they may already overlap a little.
            e.point = toVec((p.getPositionWorldOnA() + p.getPositionWorldOnB()) * 0.5f);
            // Bullet's normal points from body 1 towards body 0.
            const Vec3 n = toVec(p.m_normalWorldOnB);
            e.normalTowardsA = swap ? -n : n;
            e.velocityA = velocityOf(*ra);
            e.velocityB = velocityOf(*rb);
            candidates_.push_back({{{ra->collider, rb->collider}, trigger}, e});
        }
    }

    // A pair counts once per step, from its first contact point in Bullet's order.
    byKey_.resize(candidates_.size());
    for (uint32_t i = 0; i < byKey_.size(); ++i) byKey_[i] = i;
    // Ties go by Bullet's order, as a stable sort would keep them; a stable
    // sort takes a buffer from the heap on every call.
    std::sort(byKey_.begin(), byKey_.end(), [this](uint32_t x, uint32_t y) {
        const Key& kx = candidates_[x].pair.key;
        const Key& ky = candidates_[y].pair.key;
        return kx < ky || (kx == ky && x < y);
    });
    nowKeys_.clear();
    for (uint32_t& i : byKey_) {
        const Key& key = candidates_[i].pair.key;
        if (!nowKeys_.empty() && nowKeys_.back() == key) {
            i = UINT32_MAX;  // a later point of a pair already counted
            continue;
        }
        nowKeys_.push_back(key);
    }
    std::sort(byKey_.begin(), byKey_.end());  // the first points, back in Bullet's order; repeats last

    events_.clear();
    now_.clear();
    for (uint32_t i : byKey_) {
        if (i == UINT32_MAX) break;
        const Candidate& c = candidates_[i];
        now_.push_back(c.pair);
        if (!std::binary_search(touchingKeys_.begin(), touchingKeys_.end(), c.pair.key)) events_.push_back(c.arrival);
    }
    for (const Pair& p : touching_)
        if (p.trigger && !std::binary_search(nowKeys_.begin(), nowKeys_.end(), p.key))
            events_.push_back(
                {Event::Type::TriggerExit, const_cast<Collider*>(p.key.a), const_cast<Collider*>(p.key.b)});
    std::swap(touching_, now_);
    std::swap(touchingKeys_, nowKeys_);
    return events_;
}

void ContactTracker::forget(const Collider* c) {
    std::erase_if(touching_, [c](const Pair& p) { return p.key.a == c || p.key.b == c; });
    std::erase_if(touchingKeys_, [c](const Key& k) { return k.a == c || k.b == c; });
}

void ContactTracker::clear() {
    touching_.clear();
    touchingKeys_.clear();
}

}  // namespace engine::physics_detail
