/*
 * Answers ray casts and sphere overlaps by passing Bullet a callback that filters twice: mayHit
 * rejects whole objects by collision group, then accepted checks the record of the collider
 * actually struck. Ray hits travel as fractions of the prepared ray and become world distances in
 * hitFrom. Queries look the world up with find and come back empty when there is none, while
 * setGravity goes through get, which installs one if needed.
 */
#include "engine/physics/physics.hpp"

#include <algorithm>
#include <cmath>
#include <unordered_set>

#include "engine/core/debug.hpp"
#include "engine/core/game_object.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/physics/world_records.hpp"

namespace engine {

using namespace physics_detail;

namespace {

// A layer outside 0-31 matches no mask, not even kAllLayers, and is turned away before the shift,
// which would be undefined for it. With the default mask, layer 2 gives 0 and is skipped; layer 3
// gives 8 and counts.
bool layerIn(int layer, int mask) {
    return layer >= 0 && layer < 32 && (static_cast<unsigned>(mask) & (1u << layer)) != 0;
}

// The first, cheap cut on Bullet's side: objects that can never be hits.
bool mayHit(const btBroadphaseProxy* proxy, QueryTriggers triggers) {
    const int group = proxy->m_collisionFilterGroup;
    // A body without solid parts is in this group; its placeholder sphere must not show up in
    // queries.
    if (group == kNothing) return false;
    return triggers == QueryTriggers::Collide || (group & (kStaticTrigger | kBodyTrigger)) == 0;
}

// The collider behind a hit when the query counts it, else null.
const ColliderRecord* accepted(const ColliderRecord* r, int layerMask, QueryTriggers triggers) {
    if (!r || !r->collider) return nullptr;
    if (r->trigger && triggers == QueryTriggers::Ignore) return nullptr;
    // The layer is that of the collider's own object, even when a body higher up carries it.
    if (!layerIn(r->collider->gameObject().layer, layerMask)) return nullptr;
    return r;
}

// The length must be the one that placed the ray's end, after any cut: fraction 0.25 of a 40-unit
// ray is a distance of 10.
RaycastHit hitFrom(const ColliderRecord& r, const btVector3& from, const btVector3& to, float fraction,
                   const btVector3& normal, float length) {
    RaycastHit h;
    btVector3 p;
    p.setInterpolate3(from, to, fraction);
    h.point = toVec(p);
    // A zero normal stays zero; normalizing it would divide by zero.
    h.normal = toVec(normal.length2() > 0 ? normal.normalized() : normal);
    h.distance = fraction * length;
    h.collider = r.collider;
    h.rigidbody = r.body ? r.body->rigidbody : nullptr;
    h.transform = r.body ? &r.body->rigidbody->transform() : &r.collider->transform();
    return h;
}

// Bullet reports a compound's part through the shape info's triangle index.
int childIndexOf(const btCollisionWorld::LocalRayResult& r) {
    // Without shape info the answer is -1, and recordOf then takes a body's first part, which is
    // right for a body using its single convex shape directly. For an object owned by one
    // collider, recordOf ignores the number, so a mesh's triangle index does no harm.
    return r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
}

btVector3 worldNormal(const btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) {
    return normalInWorldSpace ? r.m_hitNormalLocal
                              : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
}

// The fraction returned tells Bullet how much of the ray is still worth testing, so each accepted
// hit shortens the search. The record is kept beside the object because a body's object alone does
// not say which part was struck.
struct NearestRay : btCollisionWorld::RayResultCallback {
    NearestRay(int mask, QueryTriggers t) : layerMask(mask), triggers(t) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override { return mayHit(proxy, triggers); }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        const ColliderRecord* rec = accepted(recordOf(r.m_collisionObject, childIndexOf(r)), layerMask, triggers);
        // Skipped hits must not shorten the ray: a farther one may still count.
        if (!rec || r.m_hitFraction > m_closestHitFraction) return m_closestHitFraction;
        m_closestHitFraction = r.m_hitFraction;
        m_collisionObject = r.m_collisionObject;
        record = rec;
        normal = worldNormal(r, normalInWorldSpace);
        return r.m_hitFraction;
    }
    int layerMask;
    QueryTriggers triggers;
    const ColliderRecord* record = nullptr;
    btVector3 normal{0, 0, 0};
};

// The closest fraction is left untouched, so hits arrive in Bullet's traversal order and
// raycastAll has to sort them.
struct AllRays : btCollisionWorld::RayResultCallback {
    AllRays(int mask, QueryTriggers t) : layerMask(mask), triggers(t) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override { return mayHit(proxy, triggers); }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        if (const ColliderRecord* rec = accepted(recordOf(r.m_collisionObject, childIndexOf(r)), layerMask, triggers)) {
            m_collisionObject = r.m_collisionObject;
            hits.push_back({rec, r.m_hitFraction, worldNormal(r, normalInWorldSpace)});
        }
        return m_closestHitFraction;  // keep going: every hit counts
    }
    struct Found {
        const ColliderRecord* record;
        float fraction;
        btVector3 normal;
    };
    int layerMask;
    QueryTriggers triggers;
    std::vector<Found> hits;
};

// A usable ray: finite origin and direction, a direction with length, a
// positive length (cut to the longest ray). False with one debug line otherwise.
bool prepareRay(const Vec3& origin, const Vec3& direction, float& maxDistance, btVector3& from, btVector3& to) {
    const float len = glm::length(direction);
    // Written as a negated comparison so that a NaN length fails as well.
    if (!isFinite(origin) || !isFinite(direction) || !(len > 1e-12f) || std::isnan(maxDistance)) {
        Debug::logError(
            "physics: ray cast with a non-finite origin, a zero or non-finite direction, or a NaN "
            "distance; it hits nothing");
        return false;
    }
    // A zero or negative distance is a plain miss, without a debug line.
    if (!(maxDistance > 0)) return false;
    // This changes the caller's variable on purpose: hitFrom needs the cut length. An infinite
    // distance becomes 1e6 here, before it is multiplied into the end point, where infinity times
    // a zero component would give NaN.
    maxDistance = std::min(maxDistance, Physics::kMaxRayLength);
    from = toBt(origin);
    to = toBt(origin + direction / len * maxDistance);
    return true;
}

struct SphereContacts : btCollisionWorld::ContactResultCallback {
    SphereContacts(const btCollisionObject* p, int mask, QueryTriggers t) : probe(p), layerMask(mask), triggers(t) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override { return mayHit(proxy, triggers); }
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int index0,
                             const btCollisionObjectWrapper* w1, int, int index1) override {
        // Bullet also reports points that are near but still apart; a positive distance is such a
        // gap, while exactly zero counts as touching.
        if (cp.getDistance() > 0) return 0;
        // The probe may come as either side of the pair, so the other side and its index are
        // picked together.
        const bool probeFirst = w0->getCollisionObject() == probe;
        const btCollisionObjectWrapper* other = probeFirst ? w1 : w0;
        const int index = probeFirst ? index1 : index0;
        // The child shape's own user pointer is tried first, which names the part of a compound
        // directly; the index is the fallback.
        const ColliderRecord* rec =
            accepted(recordOf(other->getCollisionObject(), other->getCollisionShape(), index), layerMask, triggers);
        // One collider can give several contact points. The set lets it in once, and the vector
        // keeps the order of first discovery.
        if (rec && seen.insert(rec->collider).second) found.push_back(rec->collider);
        return 0;
    }
    const btCollisionObject* probe;
    int layerMask;
    QueryTriggers triggers;
    std::unordered_set<const Collider*> seen;
    std::vector<Collider*> found;
};

}  // namespace

bool Physics::raycast(const Vec3& origin, const Vec3& direction, RaycastHit& hit, float maxDistance, int layerMask,
                      QueryTriggers triggers) {
    PhysicsWorld* w = PhysicsWorld::find();
    btVector3 from, to;
    // On a miss the caller's hit is left as it was. The world is checked first, so without one a
    // bad ray is not logged.
    if (!w || !prepareRay(origin, direction, maxDistance, from, to)) return false;
    NearestRay cb(layerMask, triggers);
    w->bullet().rayTest(from, to, cb);
    if (!cb.record) return false;
    hit = hitFrom(*cb.record, from, to, cb.m_closestHitFraction, cb.normal, maxDistance);
    return true;
}

bool Physics::raycast(const Vec3& origin, const Vec3& direction, float maxDistance, int layerMask,
                      QueryTriggers triggers) {
    RaycastHit ignored;
    return raycast(origin, direction, ignored, maxDistance, layerMask, triggers);
}

std::vector<RaycastHit> Physics::raycastAll(const Vec3& origin, const Vec3& direction, float maxDistance, int layerMask,
                                            QueryTriggers triggers) {
    std::vector<RaycastHit> out;
    PhysicsWorld* w = PhysicsWorld::find();
    btVector3 from, to;
    if (!w || !prepareRay(origin, direction, maxDistance, from, to)) return out;
    AllRays cb(layerMask, triggers);
    w->bullet().rayTest(from, to, cb);
    // The loop below keeps a collider's first entry, so the sort must come before it: fractions
    // 0.7 and 0.2 on one mesh leave 0.2. Equal fractions have no fixed order.
    std::sort(cb.hits.begin(), cb.hits.end(), [](const auto& a, const auto& b) { return a.fraction < b.fraction; });
    // A mesh crossed twice is still one collider: its nearest hit stands for it.
    std::unordered_set<const Collider*> seen;
    for (const auto& h : cb.hits)
        if (seen.insert(h.record->collider).second)
            out.push_back(hitFrom(*h.record, from, to, h.fraction, h.normal, maxDistance));
    return out;
}

std::vector<Collider*> Physics::overlapSphere(const Vec3& center, float radius, int layerMask, QueryTriggers triggers) {
    PhysicsWorld* w = PhysicsWorld::find();
    if (!w) return {};
    if (!isFinite(center) || !std::isfinite(radius) || radius < 0) {
        Debug::logError(
            "physics: overlap sphere with a non-finite centre or a negative or non-finite radius; "
            "it finds nothing");
        return {};
    }
    // A zero radius is accepted and becomes 0.0001, so the call works as a point test.
    btSphereShape sphere(std::max(radius, 1e-4f));
    // The probe is never added to the world; it and its sphere only need to live until contactTest
    // returns.
    btCollisionObject probe;
    probe.setCollisionShape(&sphere);
    probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), toBt(center)));
    SphereContacts cb(&probe, layerMask, triggers);
    w->bullet().contactTest(&probe, cb);
    // A member of a local is not moved implicitly on return, so without the move the list would be
    // copied.
    return std::move(cb.found);
}

// Reading gravity does not create a world; the fallback is returned instead.
Vec3 Physics::gravity() {
    PhysicsWorld* w = PhysicsWorld::find();
    return w ? w->gravity() : Vec3(0, -9.81f, 0);
}

void Physics::setGravity(const Vec3& g) { PhysicsWorld::get().setGravity(g); }

// With no world there is nothing to update: colliders read their transforms when they are
// attached.
void Physics::syncTransforms() {
    if (PhysicsWorld* w = PhysicsWorld::find()) w->syncTransforms();
}

}  // namespace engine
