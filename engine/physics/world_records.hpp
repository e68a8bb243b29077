// What the physics world keeps for each collider and body it holds, and the
// conversions between the engine's math types and Bullet's. Only the physics
// sources include this: it brings in Bullet.
#pragma once

#include <btBulletDynamicsCommon.h>

#include <cmath>
#include <memory>
#include <vector>

#include "engine/core/math.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/rigidbody.hpp"

namespace engine {
namespace physics_detail {

inline btVector3 toBt(const Vec3& v) { return {v.x, v.y, v.z}; }
inline btQuaternion toBt(const Quat& q) { return {q.x, q.y, q.z, q.w}; }
inline Vec3 toVec(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline Quat toQuat(const btQuaternion& q) { return Quat(q.w(), q.x(), q.y(), q.z()); }
inline btTransform toBt(const Vec3& p, const Quat& q) { return btTransform(toBt(q), toBt(p)); }

inline bool isFinite(float f) { return std::isfinite(f); }
inline bool isFinite(const Vec3& v) { return isFinite(v.x) && isFinite(v.y) && isFinite(v.z); }
inline bool isFinite(const Quat& q) { return isFinite(q.x) && isFinite(q.y) && isFinite(q.z) && isFinite(q.w); }

// Collision filter groups. Bullet pairs two objects only when each one's group
// is in the other's mask; the table below keeps that symmetric. Static
// geometry never pairs with static or kinematic geometry (nothing to solve),
// and the character is moved by sweeps, so it pairs only with what it must
// push (dynamic bodies) or report (trigger volumes).
enum Group : int {
    kStaticSolid = 1 << 0,
    kStaticTrigger = 1 << 1,
    kDynamic = 1 << 2,
    kKinematic = 1 << 3,
    kBodyTrigger = 1 << 4,  // a trigger moving with a rigidbody
    kCharacter = 1 << 5,
    kNothing = 1 << 6,  // a rigidbody without solid colliders: simulated, touches nothing
};

inline int maskFor(int group) {
    switch (group) {
        case kStaticSolid:
            return kDynamic | kBodyTrigger;
        case kStaticTrigger:
            return kDynamic | kKinematic | kBodyTrigger | kCharacter;
        case kDynamic:
            return kStaticSolid | kStaticTrigger | kDynamic | kKinematic | kBodyTrigger | kCharacter;
        case kKinematic:
            return kStaticTrigger | kDynamic | kBodyTrigger;
        case kBodyTrigger:
            return kStaticSolid | kStaticTrigger | kDynamic | kKinematic | kBodyTrigger | kCharacter;
        case kCharacter:
            return kStaticTrigger | kDynamic | kBodyTrigger;
        default:
            return 0;
    }
}

struct BodyRecord;

// Where a Bullet collision object's user pointer leads.
struct ObjectOwner {
    enum class Kind { Collider, Body };
    explicit ObjectOwner(Kind k) : kind(k) {}
    Kind kind;
};

struct ColliderRecord : ObjectOwner {
    ColliderRecord() : ObjectOwner(Kind::Collider) {}

    Collider* collider = nullptr;
    bool character = false;
    bool trigger = false;
    std::unique_ptr<btCollisionShape> shape;  // null: no usable shape, so not in the Bullet world
    bool needsShape = true;                   // a field or the scale changed since the shape was made
    // Set when the collider has its own collision object (static geometry, a
    // trigger, a character); null when it is a part of a body's compound shape.
    std::unique_ptr<btCollisionObject> object;
    int group = 0;
    // The rigidbody it moves with: as a compound part, or as a trigger following it.
    BodyRecord* body = nullptr;
    size_t index = 0;  // in the world's list

    // What Bullet was last given, as read from the transform; a change means
    // game code moved or scaled the object.
    Vec3 position{0};
    Quat rotation = kIdentityRotation;
    Vec3 scale{1};
    bool reportedBadPose = false;
    bool reportedMeshUnderBody = false;
};

struct BodyRecord : ObjectOwner {
    BodyRecord() : ObjectOwner(Kind::Body) {}

    Rigidbody* rigidbody = nullptr;
    std::unique_ptr<btCompoundShape> compound;
    std::unique_ptr<btRigidBody> body;
    std::vector<ColliderRecord*> parts;  // in compound child order
    // Where each part sat relative to the body when the compound was built.
    struct PartPose {
        Vec3 position{0};
        Quat rotation = kIdentityRotation;
        Vec3 scale{1};
    };
    std::vector<PartPose> partPoses;
    // Bullet's body frame in the object's frame: at the centre of mass, and
    // for a body of one collider turned as that collider is.
    btTransform offset = btTransform::getIdentity();
    // The body's shape is its only part's own (convex, so Bullet's continuous
    // collision detection works on it) rather than the compound.
    bool single = false;
    int group = 0;
    size_t index = 0;

    Vec3 position{0};  // the object's pose last given to or taken from Bullet
    Quat rotation = kIdentityRotation;
    Vec3 velocityBeforeStep{0};
    bool reportedBadPose = false;
};

// The physics sources' way into the components' internals.
struct Access {
    static ColliderRecord*& record(Collider& c) { return c.record_; }
    static ColliderRecord* record(const Collider& c) { return c.record_; }
    static BodyRecord*& record(Rigidbody& rb) { return rb.record_; }
    static BodyRecord* record(const Rigidbody& rb) { return rb.record_; }
    static std::unique_ptr<btCollisionShape> makeShape(const Collider& c, const Vec3& scale) {
        return c.makeShape(scale);
    }
    static bool staticOnly(const Collider& c) { return c.staticOnly(); }
    static bool isCharacter(const Collider& c) { return c.isCharacter(); }
    static Vec3& storedVelocity(Rigidbody& rb) { return rb.velocity_; }
    static Vec3& storedAngularVelocity(Rigidbody& rb) { return rb.angularVelocity_; }
};

// The collider that a contact or query result on `object` names: the part
// `childIndex` of a body's compound, or the collider owning the object.
ColliderRecord* recordOf(const btCollisionObject* object, int childIndex);
ColliderRecord* recordOf(const btCollisionObject* object, const btCollisionShape* shape, int childIndex);

}  // namespace physics_detail
}  // namespace engine
