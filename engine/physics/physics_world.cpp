#include "engine/physics/physics_world.hpp"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <optional>
#include <string>

#include "engine/core/debug.hpp"
#include "engine/core/game_object.hpp"
#include "engine/physics/bullet_memory.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/collision.hpp"
#include "engine/physics/contact_tracker.hpp"
#include "engine/physics/rigidbody.hpp"
#include "engine/physics/world_records.hpp"

namespace engine {

namespace physics_detail {

ColliderRecord* recordOf(const btCollisionObject* object, int childIndex) {
    auto* owner = static_cast<ObjectOwner*>(object->getUserPointer());
    if (!owner) return nullptr;
    if (owner->kind == ObjectOwner::Kind::Collider) return static_cast<ColliderRecord*>(owner);
    auto* body = static_cast<BodyRecord*>(owner);
    if (body->parts.empty()) return nullptr;
    if (childIndex >= 0 && childIndex < static_cast<int>(body->parts.size())) return body->parts[childIndex];
    return body->parts.front();
}

ColliderRecord* recordOf(const btCollisionObject* object, const btCollisionShape* shape, int childIndex) {
    if (shape)
        if (auto* r = static_cast<ColliderRecord*>(shape->getUserPointer())) return r;
    return recordOf(object, childIndex);
}

struct WorldState {
    WorldState() {
        config = std::make_unique<btDefaultCollisionConfiguration>();
        dispatcher = std::make_unique<btCollisionDispatcher>(config.get());
        broadphase = std::make_unique<btDbvtBroadphase>();
        solver = std::make_unique<btSequentialImpulseConstraintSolver>();
        world =
            std::make_unique<btDiscreteDynamicsWorld>(dispatcher.get(), broadphase.get(), solver.get(), config.get());
        // Static geometry changes bounds only when moved, and the world then
        // updates them itself; sleeping bodies keep theirs.
        world->setForceUpdateAllAabbs(false);
        placeholder = std::make_unique<btSphereShape>(btScalar(0.05));
        // Room for the records a busy scene lets go of at once.
        spareColliders.reserve(256);
        spareBodies.reserve(256);
    }

    std::unique_ptr<btDefaultCollisionConfiguration> config;
    std::unique_ptr<btCollisionDispatcher> dispatcher;
    std::unique_ptr<btDbvtBroadphase> broadphase;
    std::unique_ptr<btSequentialImpulseConstraintSolver> solver;
    std::unique_ptr<btDiscreteDynamicsWorld> world;
    // The shape of a body without solid colliders: it still falls, touching nothing.
    std::unique_ptr<btSphereShape> placeholder;

    std::vector<std::unique_ptr<ColliderRecord>> colliders;
    std::vector<std::unique_ptr<BodyRecord>> bodies;
    ContactTracker contacts;
    // Records of colliders and bodies that left the world, kept with the room
    // of their lists for the next ones to come in: a body switched off and on
    // again (a kept bullet fired once more) costs no heap.
    std::vector<std::unique_ptr<ColliderRecord>> spareColliders;
    std::vector<std::unique_ptr<BodyRecord>> spareBodies;
    // removeBody's list of the colliders it lets go.
    std::vector<ColliderRecord*> orphans;
    // While a body is being put together (or taken apart) its parts come and
    // go without a rebuild each.
    BodyRecord* assembling = nullptr;
};

}  // namespace physics_detail

using namespace physics_detail;

namespace {

// Before main, so every block Bullet frees came from the pool.
[[maybe_unused]] const bool bulletMemoryKept = keepBulletMemory();

// A record off the shelf, as new; a new one when the shelf is empty.
template <class Record>
std::unique_ptr<Record> takeSpare(std::vector<std::unique_ptr<Record>>& shelf) {
    if (shelf.empty()) return std::make_unique<Record>();
    std::unique_ptr<Record> r = std::move(shelf.back());
    shelf.pop_back();
    return r;
}

void shelve(std::vector<std::unique_ptr<ColliderRecord>>& shelf, std::unique_ptr<ColliderRecord> r) {
    *r = ColliderRecord();
    shelf.push_back(std::move(r));
}

void shelve(std::vector<std::unique_ptr<BodyRecord>>& shelf, std::unique_ptr<BodyRecord> r) {
    // The body goes before the shape it points at, as when a record is freed.
    r->body.reset();
    r->compound.reset();
    std::vector<ColliderRecord*> parts = std::move(r->parts);
    std::vector<BodyRecord::PartPose> poses = std::move(r->partPoses);
    *r = BodyRecord();
    parts.clear();
    poses.clear();
    r->parts = std::move(parts);
    r->partPoses = std::move(poses);
    shelf.push_back(std::move(r));
}

std::string nameOf(const Component& c) { return c.gameObject().path(); }

Mat4 localMatrix(const Transform& t) {
    return glm::translate(Mat4(1.0f), t.localPosition()) * glm::mat4_cast(t.localRotation()) *
           glm::scale(Mat4(1.0f), t.localScale());
}

bool samePose(const BodyRecord::PartPose& a, const BodyRecord::PartPose& b) {
    return a.position == b.position && a.rotation == b.rotation && a.scale == b.scale;
}

// Where a part sits in its body's frame, computed down the local chain so it
// stays bit-identical while the body moves; nothing when the collider is no
// longer below the body (it was re-parented).
std::optional<BodyRecord::PartPose> relativePose(const ColliderRecord& part, const BodyRecord& body) {
    const Transform* root = &body.rigidbody->transform();
    const Transform* t = &part.collider->transform();
    Mat4 chain(1.0f);
    Quat rotation = kIdentityRotation;
    while (t && t != root) {
        chain = localMatrix(*t) * chain;
        rotation = t->localRotation() * rotation;
        t = t->parent();
    }
    if (!t) return std::nullopt;
    BodyRecord::PartPose pose;
    pose.position = root->lossyScale() * Vec3(chain * Vec4(part.collider->center(), 1.0f));
    pose.rotation = glm::normalize(rotation);
    pose.scale = part.collider->transform().lossyScale();
    return pose;
}

float volumeOf(const btCollisionShape& shape) {
    btVector3 lo, hi;
    shape.getAabb(btTransform::getIdentity(), lo, hi);
    const btVector3 e = hi - lo;
    return std::max(e.x() * e.y() * e.z(), 1e-9f);
}

// Wakes dynamic bodies whose bounds meet these: what rested on or against
// geometry that moved or went away must notice.
void wakeBodiesNear(WorldState& s, const btCollisionObject& o) {
    struct Waker : btBroadphaseAabbCallback {
        bool process(const btBroadphaseProxy* proxy) override {
            auto* obj = static_cast<btCollisionObject*>(proxy->m_clientObject);
            if (auto* b = btRigidBody::upcast(obj); b && !b->isStaticOrKinematicObject()) b->activate(true);
            return true;
        }
    } waker;
    btVector3 lo, hi;
    o.getCollisionShape()->getAabb(o.getWorldTransform(), lo, hi);
    const btVector3 margin(0.05f, 0.05f, 0.05f);
    s.broadphase->aabbTest(lo - margin, hi + margin, waker);
}

BodyRecord* bodyFor(const Collider& c) {
    for (const Transform* t = &c.transform(); t; t = t->parent()) {
        BodyRecord* found = nullptr;
        t->gameObject().forEachComponent<Rigidbody>([&](Rigidbody& rb) {
            if (!found) found = Access::record(rb);
        });
        if (found) return found;
    }
    return nullptr;
}

void placeObject(ColliderRecord& r) {
    Transform& t = r.collider->transform();
    const Vec3 p = t.position();
    const Quat q = t.rotation();
    if (!isFinite(p) || !isFinite(q)) {
        if (!r.reportedBadPose)
            Debug::logError("physics: " + nameOf(*r.collider) +
                            " has a non-finite pose; its collider stays where it was");
        r.reportedBadPose = true;
        return;
    }
    r.reportedBadPose = false;
    r.position = p;
    r.rotation = q;
    // A controller's capsule stays upright whichever way it faces.
    const Quat shapeRotation = r.character ? kIdentityRotation : q;
    r.object->setWorldTransform(toBt(t.transformPoint(r.collider->center()), shapeRotation));
}

// ---- bodies -------------------------------------------------------------------------------

void rebuildCompound(WorldState& s, BodyRecord& r) {
    Rigidbody& rb = *r.rigidbody;
    btRigidBody& body = *r.body;
    if (body.isInWorld()) {
        // What leans on it must notice it changed (or stopped being solid).
        wakeBodiesNear(s, body);
        s.world->removeRigidBody(&body);
    }

    // Parts whose scale changed need new shapes; a part that cannot have one leaves.
    for (size_t i = 0; i < r.parts.size();) {
        ColliderRecord& p = *r.parts[i];
        const Vec3 scale = p.collider->transform().lossyScale();
        if (scale != p.scale) {
            p.scale = scale;
            p.shape = Access::makeShape(*p.collider, scale);
            if (p.shape) p.shape->setUserPointer(&p);
        }
        if (!p.shape) {
            p.body = nullptr;
            r.parts.erase(r.parts.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        ++i;
    }

    r.partPoses.clear();
    Vec3 weighted(0);
    float total = 0;
    for (ColliderRecord* p : r.parts) {
        r.partPoses.push_back(relativePose(*p, r).value_or(BodyRecord::PartPose{}));
        const float w = volumeOf(*p->shape);
        weighted += w * r.partPoses.back().position;
        total += w;
    }
    const Vec3 centerOfMass = total > 0 ? weighted / total : Vec3(0);

    auto compound = std::make_unique<btCompoundShape>();
    for (size_t i = 0; i < r.parts.size(); ++i)
        compound->addChildShape(toBt(r.partPoses[i].position - centerOfMass, r.partPoses[i].rotation),
                                r.parts[i]->shape.get());
    if (r.parts.empty()) compound->addChildShape(btTransform::getIdentity(), s.placeholder.get());
    r.single = r.parts.size() == 1 && r.parts[0]->shape->isConvex();
    r.offset = r.single ? toBt(r.partPoses[0].position, r.partPoses[0].rotation)
                        : btTransform(btQuaternion::getIdentity(), toBt(centerOfMass));
    body.setCollisionShape(r.single ? r.parts[0]->shape.get() : compound.get());
    r.compound = std::move(compound);

    const int flags = body.getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT;
    if (rb.isKinematic()) {
        body.setCollisionFlags(flags | btCollisionObject::CF_KINEMATIC_OBJECT);
        body.setMassProps(0, btVector3(0, 0, 0));
        body.forceActivationState(DISABLE_DEACTIVATION);
        r.group = kKinematic;
    } else {
        body.setCollisionFlags(flags);
        btVector3 inertia(0, 0, 0);
        const float m = rb.mass();
        // One part: its own inertia is exact; otherwise Bullet's estimate
        // from the compound's bounds.
        if (r.single)
            r.parts[0]->shape->calculateLocalInertia(m, inertia);
        else if (!r.parts.empty())
            r.compound->calculateLocalInertia(m, inertia);
        else
            inertia.setValue(0.1f * m, 0.1f * m, 0.1f * m);
        body.setMassProps(m, inertia);
        body.forceActivationState(ACTIVE_TAG);
        body.setDeactivationTime(0);
        r.group = kDynamic;
    }
    if (r.parts.empty()) r.group = kNothing;
    body.updateInertiaTensor();
    // The world applies drag itself each step, the way game code expects it.
    body.setDamping(0, 0);
    if (rb.useGravity())
        body.setFlags(body.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
    else
        body.setFlags(body.getFlags() | BT_DISABLE_WORLD_GRAVITY);

    if (rb.continuousCollision() && !r.parts.empty()) {
        btVector3 lo, hi;
        body.getCollisionShape()->getAabb(btTransform::getIdentity(), lo, hi);
        const btVector3 half = (hi - lo) * 0.5f;
        const float smallest = std::max(std::min({half.x(), half.y(), half.z()}), 0.001f);
        body.setCcdMotionThreshold(smallest);
        body.setCcdSweptSphereRadius(0.9f * smallest);
    } else {
        body.setCcdMotionThreshold(0);
        body.setCcdSweptSphereRadius(0);
    }

    Transform& t = rb.transform();
    Vec3 p = t.position();
    Quat q = t.rotation();
    if (!isFinite(p) || !isFinite(q)) {
        Debug::logError("physics: " + nameOf(rb) + " has a non-finite pose; its body stays where it was");
        p = r.position;
        q = r.rotation;
    }
    r.position = p;
    r.rotation = q;
    const btTransform frame = toBt(p, q) * r.offset;
    body.setWorldTransform(frame);
    body.setInterpolationWorldTransform(frame);
    // Bullet gives world gravity to every body it adds: one without gravity
    // gets its zero after.
    s.world->addRigidBody(&body, r.group, maskFor(r.group));
    if (!rb.useGravity()) body.setGravity(btVector3(0, 0, 0));
    if (!rb.isKinematic()) body.activate(true);
}

// ---- colliders ----------------------------------------------------------------------------

void attach(WorldState& s, ColliderRecord& r) {
    Collider& c = *r.collider;
    r.trigger = !r.character && c.isTrigger();
    r.body = nullptr;
    const Vec3 scale = c.transform().lossyScale();
    if (r.needsShape || scale != r.scale) {
        r.scale = scale;
        r.shape = Access::makeShape(c, scale);
        r.needsShape = false;
        if (r.shape) r.shape->setUserPointer(&r);
    }
    if (!r.shape) return;  // stays listed, so a later change can bring it in

    BodyRecord* body = r.character ? nullptr : bodyFor(c);
    if (body && Access::staticOnly(c)) {
        if (!r.reportedMeshUnderBody)
            Debug::logError("physics: " + nameOf(c) +
                            " is a mesh collider under a rigidbody; it stays static "
                            "level geometry and the body gets no shape from it");
        r.reportedMeshUnderBody = true;
        body = nullptr;
    }
    r.body = body;
    if (body && !r.trigger) {
        body->parts.push_back(&r);
        if (s.assembling != body) rebuildCompound(s, *body);
        return;
    }

    r.object = std::make_unique<btCollisionObject>();
    btCollisionObject& o = *r.object;
    o.setCollisionShape(r.shape.get());
    o.setUserPointer(static_cast<ObjectOwner*>(&r));
    if (r.character) {
        r.group = kCharacter;
        o.setCollisionFlags(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_CHARACTER_OBJECT);
        o.setActivationState(DISABLE_DEACTIVATION);
    } else if (r.trigger) {
        r.group = body ? kBodyTrigger : kStaticTrigger;
        o.setCollisionFlags(btCollisionObject::CF_NO_CONTACT_RESPONSE |
                            (body ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT));
        // Awake, so a body that fell asleep inside still counts as inside.
        o.setActivationState(DISABLE_DEACTIVATION);
    } else {
        r.group = kStaticSolid;
        o.setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
        // Asleep like Bullet's own static bodies: what sleeps on it costs nothing.
        o.setActivationState(ISLAND_SLEEPING);
    }
    placeObject(r);
    s.world->addCollisionObject(&o, r.group, maskFor(r.group));
    if (r.group == kStaticSolid) wakeBodiesNear(s, o);
}

void detach(WorldState& s, ColliderRecord& r) {
    if (r.object) {
        if (r.group == kStaticSolid) wakeBodiesNear(s, *r.object);
        s.world->removeCollisionObject(r.object.get());
        r.object.reset();
    } else if (r.body) {
        BodyRecord& b = *r.body;
        std::erase(b.parts, &r);
        r.body = nullptr;
        if (s.assembling != &b) rebuildCompound(s, b);
    }
    r.body = nullptr;
}

// ---- reports ------------------------------------------------------------------------------

// The objects whose components hear about a collider: its own and, when it
// moves with a body elsewhere in the hierarchy, the body's.
template <class Hook>
void tell(const Collider& c, Hook hook) {
    GameObject* listeners[2] = {&c.gameObject(), nullptr};
    if (Rigidbody* rb = c.attachedRigidbody(); rb && &rb->gameObject() != &c.gameObject())
        listeners[1] = &rb->gameObject();
    for (GameObject* o : listeners) {
        if (!o) continue;
        // Only the components there when the report began: a hook may add
        // some (at the end of the list); destroying is deferred to the end of
        // the frame, so the components hold for the whole step.
        const size_t count = o->components().size();
        for (size_t i = 0; i < count && i < o->components().size(); ++i)
            if (Component* comp = o->components()[i].get(); comp->isActiveAndEnabled()) hook(*comp);
    }
}

bool bothInWorld(const ContactTracker::Event& e) { return Access::record(*e.a) && Access::record(*e.b); }

void deliver(const std::vector<ContactTracker::Event>& events) {
    using Type = ContactTracker::Event::Type;
    for (const auto& e : events) {
        // A report earlier in this step may have taken either side out.
        if (!bothInWorld(e)) continue;
        switch (e.type) {
            case Type::TriggerEnter:
                tell(*e.a, [&](Component& c) { c.onTriggerEnter(*e.b); });
                if (bothInWorld(e)) tell(*e.b, [&](Component& c) { c.onTriggerEnter(*e.a); });
                break;
            case Type::TriggerExit:
                tell(*e.a, [&](Component& c) { c.onTriggerExit(*e.b); });
                if (bothInWorld(e)) tell(*e.b, [&](Component& c) { c.onTriggerExit(*e.a); });
                break;
            case Type::CollisionEnter: {
                Collision toA;
                toA.collider = e.b;
                toA.rigidbody = e.b->attachedRigidbody();
                toA.point = e.point;
                toA.normal = e.normalTowardsA;
                toA.relativeVelocity = e.velocityB - e.velocityA;
                Collision toB;
                toB.collider = e.a;
                toB.rigidbody = e.a->attachedRigidbody();
                toB.point = e.point;
                toB.normal = -e.normalTowardsA;
                toB.relativeVelocity = e.velocityA - e.velocityB;
                tell(*e.a, [&](Component& c) { c.onCollisionEnter(toA); });
                if (bothInWorld(e)) tell(*e.b, [&](Component& c) { c.onCollisionEnter(toB); });
                break;
            }
        }
    }
}

}  // namespace

// ---- installing ------------------------------------------------------------------------

PhysicsWorld::PhysicsWorld(Engine& engine)
    : System(SystemKind::Physics), engine_(&engine), state_(std::make_unique<WorldState>()) {
    state_->world->setGravity(toBt(gravity_));
    engine.addSystem(*this);
}

PhysicsWorld::~PhysicsWorld() {
    // The engine destroys its systems while it is still current; this also
    // holds for a world destroyed some other way.
    if (Engine::hasCurrent() && &Engine::current() == engine_ && engine_->findSystem<PhysicsWorld>() == this)
        engine_->removeSystem(*this);
    onSceneUnload();
}

PhysicsWorld& PhysicsWorld::install(Engine& engine) {
    if (auto* w = engine.findSystem<PhysicsWorld>()) return *w;
    return engine.adoptSystem(std::unique_ptr<PhysicsWorld>(new PhysicsWorld(engine)));
}

PhysicsWorld& PhysicsWorld::get() { return install(Engine::current()); }

PhysicsWorld* PhysicsWorld::find() {
    return Engine::hasCurrent() ? Engine::current().findSystem<PhysicsWorld>() : nullptr;
}

btDiscreteDynamicsWorld& PhysicsWorld::bullet() { return *state_->world; }

void PhysicsWorld::setGravity(const Vec3& g) {
    if (!isFinite(g)) {
        Debug::logError("physics: gravity must be finite; it stays as it was");
        return;
    }
    gravity_ = g;
    state_->world->setGravity(toBt(g));
    // Bullet hands new gravity to awake bodies only: a sleeping one would
    // wake up falling the old way.
    for (auto& b : state_->bodies)
        if (b->rigidbody->useGravity() && !b->rigidbody->isKinematic()) {
            b->body->setGravity(toBt(g));
            b->body->activate(true);
        }
}

void PhysicsWorld::onSceneUnload() {
    WorldState& s = *state_;
    s.contacts.clear();
    for (auto& b : s.bodies) {
        if (b->body->isInWorld()) s.world->removeRigidBody(b->body.get());
        Access::record(*b->rigidbody) = nullptr;
    }
    for (auto& c : s.colliders) {
        if (c->object) s.world->removeCollisionObject(c->object.get());
        Access::record(*c->collider) = nullptr;
    }
    // Bodies' compounds point at the colliders' shapes: they go first.
    s.bodies.clear();
    s.colliders.clear();
    s.spareBodies.clear();
    s.spareColliders.clear();
}

// ---- colliders and bodies, for the components -----------------------------------------

void PhysicsWorld::addCollider(Collider& c) {
    if (Access::record(c)) return;
    WorldState& s = *state_;
    std::unique_ptr<ColliderRecord> rec = takeSpare(s.spareColliders);
    rec->collider = &c;
    rec->character = Access::isCharacter(c);
    rec->index = s.colliders.size();
    Access::record(c) = rec.get();
    s.colliders.push_back(std::move(rec));
    attach(s, *Access::record(c));
}

void PhysicsWorld::removeCollider(Collider& c) {
    ColliderRecord* r = Access::record(c);
    if (!r) return;
    WorldState& s = *state_;
    detach(s, *r);
    s.contacts.forget(&c);
    Access::record(c) = nullptr;
    const size_t i = r->index;
    std::swap(s.colliders[i], s.colliders.back());
    s.colliders[i]->index = i;
    shelve(s.spareColliders, std::move(s.colliders.back()));
    s.colliders.pop_back();
}

void PhysicsWorld::rebuildCollider(Collider& c, bool kindChanged) {
    ColliderRecord* r = Access::record(c);
    if (!r) return;
    detach(*state_, *r);
    if (kindChanged) state_->contacts.forget(&c);
    r->needsShape = true;
    attach(*state_, *r);
}

void PhysicsWorld::placeCollider(Collider& c) {
    ColliderRecord* r = Access::record(c);
    if (!r || !r->object) return;
    placeObject(*r);
    state_->world->updateSingleAabb(r->object.get());
}

void PhysicsWorld::addBody(Rigidbody& rb) {
    if (Access::record(rb)) return;
    WorldState& s = *state_;
    std::unique_ptr<BodyRecord> rec = takeSpare(s.spareBodies);
    BodyRecord& r = *rec;
    r.rigidbody = &rb;
    r.index = s.bodies.size();
    r.compound = std::make_unique<btCompoundShape>();
    btRigidBody::btRigidBodyConstructionInfo info(rb.mass(), nullptr, r.compound.get());
    r.body = std::make_unique<btRigidBody>(info);
    r.body->setUserPointer(static_cast<ObjectOwner*>(&r));
    Access::record(rb) = &r;
    s.bodies.push_back(std::move(rec));

    // Colliders below that were static geometry, or parts of a body further
    // up, now move with this one (that other body is rebuilt without them).
    // A mesh below stays level geometry; attach says so, once.
    s.assembling = &r;
    rb.gameObject().forEachComponentInChildren<Collider>([&](Collider& c) {
        if (ColliderRecord* cr = Access::record(c); cr && !cr->character && cr->body != &r &&
                                                    !(Access::staticOnly(c) && cr->reportedMeshUnderBody) &&
                                                    bodyFor(c) == &r) {
            detach(s, *cr);
            attach(s, *cr);
        }
    });
    s.assembling = nullptr;
    r.body->setLinearVelocity(toBt(Access::storedVelocity(rb)));
    r.body->setAngularVelocity(toBt(Access::storedAngularVelocity(rb)));
    rebuildCompound(s, r);
}

void PhysicsWorld::removeBody(Rigidbody& rb) {
    BodyRecord* r = Access::record(rb);
    if (!r) return;
    WorldState& s = *state_;
    Access::storedVelocity(rb) = toVec(r->body->getLinearVelocity());
    Access::storedAngularVelocity(rb) = toVec(r->body->getAngularVelocity());
    if (r->body->isInWorld()) {
        wakeBodiesNear(s, *r->body);
        s.world->removeRigidBody(r->body.get());
    }
    Access::record(rb) = nullptr;  // so the colliders below no longer find it

    std::vector<ColliderRecord*>& orphans = s.orphans;
    orphans.assign(r->parts.begin(), r->parts.end());
    for (auto& c : s.colliders)
        if (c->body == r && c->object) orphans.push_back(c.get());
    s.assembling = r;  // it is going: no rebuilds of it
    for (ColliderRecord* o : orphans) detach(s, *o);
    s.assembling = nullptr;
    // They become static geometry, or parts of a body further up.
    for (ColliderRecord* o : orphans) attach(s, *o);
    orphans.clear();

    const size_t i = r->index;
    std::swap(s.bodies[i], s.bodies.back());
    s.bodies[i]->index = i;
    shelve(s.spareBodies, std::move(s.bodies.back()));
    s.bodies.pop_back();
}

void PhysicsWorld::rebuildBody(Rigidbody& rb) {
    if (BodyRecord* r = Access::record(rb)) rebuildCompound(*state_, *r);
}

void PhysicsWorld::teleportBody(Rigidbody& rb) {
    BodyRecord* r = Access::record(rb);
    if (!r) return;
    Transform& t = rb.transform();
    const Vec3 p = t.position();
    const Quat q = t.rotation();
    if (!isFinite(p) || !isFinite(q)) return;
    r->position = p;
    r->rotation = q;
    const btTransform frame = toBt(p, q) * r->offset;
    btRigidBody& body = *r->body;
    body.setWorldTransform(frame);
    // A kinematic body keeps its previous pose until the step, so Bullet
    // derives the velocity it pushes others with; a dynamic one simply is elsewhere.
    if (!body.isKinematicObject()) {
        body.setInterpolationWorldTransform(frame);
        body.activate(true);
    }
    state_->world->updateSingleAabb(&body);
}

// ---- the step -----------------------------------------------------------------------------

void PhysicsWorld::syncTransforms() {
    WorldState& s = *state_;
    for (size_t i = 0; i < s.bodies.size(); ++i) {
        BodyRecord& r = *s.bodies[i];
        // Parts moved, scaled, or re-parented away from the body.
        std::vector<ColliderRecord*> lost;
        bool changed = false;
        for (size_t k = 0; k < r.parts.size(); ++k) {
            auto pose = relativePose(*r.parts[k], r);
            if (!pose)
                lost.push_back(r.parts[k]);
            else if (!samePose(*pose, r.partPoses[k]))
                changed = true;
        }
        if (!lost.empty()) {
            s.assembling = &r;
            for (ColliderRecord* p : lost) detach(s, *p);
            s.assembling = nullptr;
        }
        if (changed || !lost.empty()) rebuildCompound(s, r);
        for (ColliderRecord* p : lost) attach(s, *p);

        Transform& t = r.rigidbody->transform();
        const Vec3 p = t.position();
        const Quat q = t.rotation();
        if (p == r.position && q == r.rotation) continue;
        if (!isFinite(p) || !isFinite(q)) {
            if (!r.reportedBadPose)
                Debug::logError("physics: " + nameOf(*r.rigidbody) +
                                " was given a non-finite pose; it goes back to its last one");
            r.reportedBadPose = true;
            t.setPosition(r.position);
            t.setRotation(r.rotation);
            r.position = t.position();
            r.rotation = t.rotation();
            continue;
        }
        r.reportedBadPose = false;
        teleportBody(*r.rigidbody);
    }
    for (size_t i = 0; i < s.colliders.size(); ++i) {
        ColliderRecord& r = *s.colliders[i];
        if (r.body && !r.object) continue;  // a part: its body saw to it
        Transform& t = r.collider->transform();
        if (t.lossyScale() != r.scale) {
            rebuildCollider(*r.collider, false);
            continue;
        }
        if (!r.object) continue;
        if (t.position() == r.position && t.rotation() == r.rotation) continue;
        const bool solid = r.group == kStaticSolid;
        if (solid) wakeBodiesNear(s, *r.object);
        placeObject(r);
        s.world->updateSingleAabb(r.object.get());
        if (solid) wakeBodiesNear(s, *r.object);
    }
}

void PhysicsWorld::onFixedStep(double dt) {
    WorldState& s = *state_;
    if (!(dt > 0)) return;
    const float step = static_cast<float>(dt);
    syncTransforms();

    for (auto& b : s.bodies) {
        btRigidBody& body = *b->body;
        if (body.isKinematicObject() || !body.isActive()) continue;
        const Rigidbody& rb = *b->rigidbody;
        body.setLinearVelocity(body.getLinearVelocity() * (1.0f / (1.0f + rb.drag() * step)));
        body.setAngularVelocity(body.getAngularVelocity() * (1.0f / (1.0f + rb.angularDrag() * step)));
        b->velocityBeforeStep = toVec(body.getLinearVelocity());
    }

    // No substeps: one Bullet step of exactly the engine's step.
    s.world->stepSimulation(step, 0);

    for (auto& b : s.bodies) {
        btRigidBody& body = *b->body;
        if (body.isKinematicObject() || !body.isActive()) continue;
        const btTransform frame = body.getWorldTransform() * b->offset.inverse();
        const Quat q = toQuat(frame.getRotation());
        const Vec3 p = toVec(frame.getOrigin());
        if (!isFinite(p) || !isFinite(q)) {
            Debug::logError("physics: " + nameOf(*b->rigidbody) +
                            " blew up (non-finite pose); it is stopped where it was");
            body.setLinearVelocity(btVector3(0, 0, 0));
            body.setAngularVelocity(btVector3(0, 0, 0));
            body.clearForces();
            const btTransform back = toBt(b->position, b->rotation) * b->offset;
            body.setWorldTransform(back);
            body.setInterpolationWorldTransform(back);
            continue;
        }
        Transform& t = b->rigidbody->transform();
        t.setPosition(p);
        t.setRotation(q);
        b->position = t.position();
        b->rotation = t.rotation();
        // Bullet computed the bounds before it moved the body: queries until
        // the next step need them where the body is now.
        s.world->updateSingleAabb(&body);
    }

    deliver(s.contacts.update(*s.dispatcher));
}

}  // namespace engine
