#include "engine/physics/character_controller.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/debug.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/time.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/physics/shape_limits.hpp"
#include "engine/physics/world_records.hpp"

namespace engine {

using namespace physics_detail;

namespace {

// What the controller walks on and into: level geometry, kinematic bodies
// (doors, lifts) and other controllers. Dynamic bodies and triggers it
// passes through (it pushes the former in the simulation).
constexpr int kBlocking = kStaticSolid | kKinematic | kCharacter;
// A move shorter than this is no move (float noise after sliding).
constexpr float kTinyMove = 1e-5f;
// How far short of a surface each sweep stops, on top of the skin, so the
// next sweep does not start touching it.
constexpr float kBackoff = 1e-4f;

bool blocks(const btBroadphaseProxy* proxy, const btCollisionObject* self) {
    return (proxy->m_collisionFilterGroup & kBlocking) != 0 && proxy->m_clientObject != self;
}

struct Hit {
    bool hit = false;
    float fraction = 1;
    Vec3 normal{0, 1, 0};
};

class Sweep final : public btCollisionWorld::ConvexResultCallback {
public:
    Sweep(const btCollisionObject* self, const btVector3& dir) : self_(self), dir_(dir) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override { return blocks(proxy, self_); }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
        btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal
                                         : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        if (n.length2() < 1e-12f) return m_closestHitFraction;
        n.normalize();
        // A surface the capsule moves along or away from does not stop it:
        // it is touching it already. Without this a slide along a wall would
        // stall on the wall it is sliding along.
        if (n.dot(dir_) > -1e-3f) return m_closestHitFraction;
        m_closestHitFraction = r.m_hitFraction;
        hit.hit = true;
        hit.fraction = r.m_hitFraction;
        hit.normal = toVec(n);
        return r.m_hitFraction;
    }
    Hit hit;

private:
    const btCollisionObject* self_;
    btVector3 dir_;
};

class Overlaps final : public btCollisionWorld::ContactResultCallback {
public:
    explicit Overlaps(const btCollisionObject* probe, const btCollisionObject* self) : probe_(probe), self_(self) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override { return blocks(proxy, self_); }
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                             const btCollisionObjectWrapper*, int, int) override {
        if (cp.getDistance() < deepest) {
            deepest = cp.getDistance();
            // Bullet's normal points from the second object towards the first.
            const btVector3 n = w0->getCollisionObject() == probe_ ? cp.m_normalWorldOnB : -cp.m_normalWorldOnB;
            out = toVec(n);
        }
        return 0;
    }
    float deepest = 0;
    Vec3 out{0, 1, 0};

private:
    const btCollisionObject* probe_;
    const btCollisionObject* self_;
};

// One move() worth of collide-and-slide for a capsule whose centre is `pos`.
class Motor {
public:
    enum class Phase { Sideways, Down };

    Motor(btCollisionWorld& world, const btCollisionObject* self, float radius, float height, float skin,
          float slopeLimit)
        : world_(world),
          self_(self),
          // Sweeping a capsule grown by the skin keeps that much air between
          // the real one and whatever it stops at, whatever the angle.
          swept_(radius + skin, std::max(0.0f, height - 2.0f * radius)),
          real_(radius, std::max(0.0f, height - 2.0f * radius)),
          skin_(skin),
          minGroundY_(std::cos(glm::radians(std::clamp(slopeLimit, 0.0f, 90.0f))) - 1e-4f) {}

    bool walkable(const Vec3& n) const { return n.y >= minGroundY_; }

    Hit sweep(const Vec3& from, const Vec3& motion) {
        const btVector3 dir = toBt(motion).normalized();
        Sweep cb(self_, dir);
        world_.convexSweepTest(&swept_, btTransform(btQuaternion::getIdentity(), toBt(from)),
                               btTransform(btQuaternion::getIdentity(), toBt(from + motion)), cb);
        return cb.hit;
    }

    // Moves straight along `motion` until something stops it; returns the hit.
    Hit advance(Vec3& pos, const Vec3& motion) {
        const float len = glm::length(motion);
        if (len < kTinyMove) return {};
        Hit h = sweep(pos, motion);
        const float travel = h.hit ? std::max(0.0f, h.fraction * len - kBackoff) : len;
        pos += motion / len * travel;
        return h;
    }

    // Pushes the capsule out of anything it was left overlapping (a lift
    // came up into it, game code placed it inside a wall).
    void depenetrate(Vec3& pos) {
        btCollisionObject probe;
        probe.setCollisionShape(&real_);
        for (int i = 0; i < 4; ++i) {
            probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), toBt(pos)));
            Overlaps cb(&probe, self_);
            world_.contactTest(&probe, cb);
            if (cb.deepest > -1e-4f) return;
            pos += cb.out * (-cb.deepest + skin_ * 0.5f);
        }
    }

    // Collide and slide: each surface met takes away the part of the motion
    // that goes into it; two surfaces leave only their crease; a third stops it.
    Vec3 slide(Vec3 pos, const Vec3& motion, Phase phase, CollisionFlags& flags, bool& grounded) {
        Vec3 remaining = motion;
        Vec3 planes[2];
        int planeCount = 0;
        for (int iteration = 0; iteration < 4; ++iteration) {
            const float len = glm::length(remaining);
            if (len < kTinyMove) break;
            const Vec3 dir = remaining / len;
            const Hit h = sweep(pos, remaining);
            if (!h.hit) {
                pos += remaining;
                break;
            }
            const float travel = std::max(0.0f, h.fraction * len - kBackoff);
            pos += dir * travel;
            remaining = dir * (len - travel);

            Vec3 n = h.normal;
            if (walkable(n)) {
                if (phase == Phase::Down) {
                    flags = flags | CollisionFlags::Below;
                    grounded = true;
                    break;  // standing: no sliding down a walkable slope
                }
            } else {
                flags = flags | (n.y < -0.7f ? CollisionFlags::Above : CollisionFlags::Sides);
                // Walking into a steep face must not lift the capsule up it:
                // sideways, a wall is vertical whatever its tilt.
                if (phase == Phase::Sideways) {
                    n.y = 0;
                    if (glm::length(n) < 1e-4f) break;
                    n = glm::normalize(n);
                }
            }

            if (planeCount == 0) {
                remaining -= n * glm::dot(remaining, n);
            } else {
                const Vec3 crease = glm::cross(planes[0], n);
                if (glm::length(crease) < 1e-4f) {
                    remaining -= n * glm::dot(remaining, n);
                } else if (planeCount == 1) {
                    const Vec3 c = glm::normalize(crease);
                    remaining = c * glm::dot(remaining, c);
                } else {
                    break;  // boxed in
                }
            }
            planes[std::min(planeCount, 1)] = n;
            ++planeCount;
            // Never bounce back against the wanted motion: that is the jitter
            // of a capsule pushed into a corner.
            if (glm::dot(remaining, motion) <= 0) break;
        }
        return pos;
    }

private:
    btCollisionWorld& world_;
    const btCollisionObject* self_;
    btCapsuleShape swept_;
    btCapsuleShape real_;
    float skin_;
    float minGroundY_;
};

}  // namespace

void CharacterController::setRadius(float radius) {
    radius_ = radius;
    shapeChanged();
}

void CharacterController::setHeight(float height) {
    height_ = height;
    shapeChanged();
}

void CharacterController::setSlopeLimit(float degrees) {
    if (!std::isfinite(degrees)) {
        Debug::logError("physics: " + gameObject().path() + " slope limit must be finite; it stays as it was");
        return;
    }
    slopeLimit_ = std::clamp(degrees, 0.0f, 90.0f);
}

void CharacterController::setStepOffset(float height) {
    if (!std::isfinite(height) || height < 0) {
        Debug::logError("physics: " + gameObject().path() + " step offset must be zero or more; it stays as it was");
        return;
    }
    stepOffset_ = height;
}

void CharacterController::setSkinWidth(float width) {
    if (!std::isfinite(width) || width < 0) {
        Debug::logError("physics: " + gameObject().path() + " skin width must be zero or more; it stays as it was");
        return;
    }
    skinWidth_ = width;
}

std::unique_ptr<btCollisionShape> CharacterController::makeShape(const Vec3& s) const {
    const std::string who = gameObject().path();
    float r = radius_ * std::max(std::fabs(s.x), std::fabs(s.z));
    float h = height_ * std::fabs(s.y);
    if (!usableExtent(r, who, "controller radius") || !usableExtent(h, who, "controller height")) return nullptr;
    return std::make_unique<btCapsuleShape>(r, std::max(0.0f, h - 2.0f * r));
}

CollisionFlags CharacterController::move(const Vec3& motion) {
    ColliderRecord* rec = record();
    if (!rec || !rec->object || !isActiveAndEnabled()) {
        if (!reportedOffMove_)
            Debug::logError("physics: move() on the switched-off or shapeless controller of " + gameObject().path() +
                            " does nothing");
        reportedOffMove_ = true;
        return CollisionFlags::None;
    }
    reportedOffMove_ = false;
    if (!isFinite(motion)) {
        Debug::logError("physics: " + gameObject().path() + " controller was asked to move by a non-finite amount");
        return CollisionFlags::None;
    }

    Transform& t = transform();
    const Vec3 start = t.position();
    if (!isFinite(start)) {
        Debug::logError("physics: " + gameObject().path() +
                        " controller stands at a non-finite position; it does not move");
        return CollisionFlags::None;
    }
    const Vec3 centerOffset = t.transformPoint(center()) - start;
    const Vec3 s = t.lossyScale();
    const float radius = std::max(radius_ * std::max(std::fabs(s.x), std::fabs(s.z)), kMinExtent);
    const float height = std::max(height_ * std::fabs(s.y), kMinExtent);
    // The skin may not swallow the capsule.
    const float skin = std::clamp(skinWidth_, 0.001f, radius * 0.5f);

    Motor motor(PhysicsWorld::get().bullet(), rec->object.get(), radius, height, skin, slopeLimit_);
    Vec3 pos = start + centerOffset;
    motor.depenetrate(pos);

    const bool wasGrounded = grounded_ && start == lastPosition_;
    const Vec3 sideways(motion.x, 0, motion.z);
    const bool movingSideways = glm::length(sideways) > kTinyMove;
    const float rise = std::max(motion.y, 0.0f);
    const float fall = std::max(-motion.y, 0.0f);

    struct Outcome {
        Vec3 pos;
        CollisionFlags flags = CollisionFlags::None;
        bool grounded = false;
        bool steepBelow = false;
    };
    const auto attempt = [&](float stepUp) {
        Outcome o{pos};
        // 1. Up: the jump's rise, plus a step's height to walk over low ledges.
        float climbed = 0;
        if (stepUp + rise > 0) {
            const float before = o.pos.y;
            const Hit h = motor.advance(o.pos, Vec3(0, stepUp + rise, 0));
            climbed = o.pos.y - before;
            if (h.hit && rise > 0) o.flags = o.flags | CollisionFlags::Above;
        }
        // 2. Sideways, sliding along walls.
        if (movingSideways) o.pos = motor.slide(o.pos, sideways, Motor::Phase::Sideways, o.flags, o.grounded);
        // 3. Down: the fall, the step back down, and while walking on the
        //    ground a step's worth more so it follows stairs and slopes down.
        const float stepBack = std::min(climbed, stepUp);
        const float snap = (wasGrounded && motion.y <= 0) ? stepOffset_ : 0.0f;
        const float reach = stepBack + fall + snap;
        if (reach > 0) {
            Vec3 probe = o.pos;
            const Hit h = motor.advance(probe, Vec3(0, -reach, 0));
            if (h.hit && motor.walkable(h.normal)) {
                o.pos = probe;
                o.grounded = true;
                o.flags = o.flags | CollisionFlags::Below;
            } else {
                o.steepBelow = h.hit;
                if (stepBack + fall > 0)
                    o.pos = motor.slide(o.pos, Vec3(0, -(stepBack + fall), 0), Motor::Phase::Down, o.flags, o.grounded);
            }
        }
        return o;
    };
    const float stepUp = (wasGrounded && movingSideways && motion.y <= 0) ? stepOffset_ : 0.0f;
    Outcome result = attempt(stepUp);
    // A step is taken only onto something to stand on; stepping up into a
    // steep face would creep up it and slide back every frame.
    if (stepUp > 0 && (!result.grounded || result.steepBelow)) result = attempt(0);

    t.setPosition(result.pos - centerOffset);
    PhysicsWorld::get().placeCollider(*this);
    grounded_ = result.grounded;
    flags_ = result.flags;
    lastPosition_ = t.position();
    const double dt = Time::deltaTime();
    velocity_ = dt > 0 ? (t.position() - start) / static_cast<float>(dt) : Vec3(0);
    return flags_;
}

}  // namespace engine
