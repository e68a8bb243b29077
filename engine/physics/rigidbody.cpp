/*
 * Gives game code its handle on one Bullet body. Enabling the component joins the world, and
 * record_, which is null while the body is out of the world, decides how the rest behaves.
 * Property setters store a field first and then, where Bullet holds a copy of it, have the world
 * rebuild the body through refresh(). Forces and velocities go straight to the Bullet body in
 * record_, after accept() has turned away non-finite input. Position and rotation live in the
 * transform, and the world is told to copy them across.
 */
#include "engine/physics/rigidbody.hpp"

#include <string>

#include "engine/core/debug.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/scene.hpp"
#include "engine/core/time.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/physics/world_records.hpp"

namespace engine {

using namespace physics_detail;

Rigidbody::~Rigidbody() {
    // The engine always disables a component before freeing it; this only
    // guards against a body freed some other way.
    if (record_)
        if (PhysicsWorld* w = PhysicsWorld::find()) w->removeBody(*this);
}

void Rigidbody::onEnable() { PhysicsWorld::install(gameObject().scene().engine()).addBody(*this); }

void Rigidbody::onDisable() {
    // find() returns null when there is no world to leave; get() would install a new one just to
    // remove a body from it.
    if (PhysicsWorld* w = PhysicsWorld::find()) w->removeBody(*this);
}

void Rigidbody::onDestroy() {
    if (PhysicsWorld* w = PhysicsWorld::find()) w->removeBody(*this);
}

bool Rigidbody::accept(const Vec3& v, const char* what) const {
    if (isFinite(v)) return true;
    Debug::logError(std::string("physics: ") + gameObject().path() + " was given a non-finite " + what +
                    "; it is ignored");
    return false;
}

// Out of the world there is no Bullet body to rebuild, so the setter's stored field is all that
// changes.
void Rigidbody::refresh() {
    if (record_) PhysicsWorld::get().rebuildBody(*this);
}

void Rigidbody::setMass(float mass) {
    // Written as a negated comparison so that NaN, which fails every ordering test, is refused
    // too; isFinite then catches infinity.
    if (!(mass > 0) || !isFinite(mass)) {
        Debug::logError("physics: " + gameObject().path() + " mass must be positive and finite; it stays " +
                        std::to_string(mass_));
        return;
    }
    mass_ = mass;
    refresh();
}

void Rigidbody::setDrag(float drag) {
    if (!(drag >= 0) || !isFinite(drag)) {
        Debug::logError("physics: " + gameObject().path() + " drag must be zero or more; it stays as it was");
        return;
    }
    // No refresh here, unlike mass: drag is applied as a factor on velocity per step, not through
    // Bullet's own damping.
    drag_ = drag;
}

void Rigidbody::setAngularDrag(float angularDrag) {
    if (!(angularDrag >= 0) || !isFinite(angularDrag)) {
        Debug::logError("physics: " + gameObject().path() + " angular drag must be zero or more; it stays as it was");
        return;
    }
    angularDrag_ = angularDrag;
}

void Rigidbody::setUseGravity(bool use) {
    if (useGravity_ == use) return;
    useGravity_ = use;
    refresh();
}

void Rigidbody::setKinematic(bool kinematic) {
    if (kinematic_ == kinematic) return;
    kinematic_ = kinematic;
    if (kinematic && record_) {
        // A kinematic body does not drift on with what it had.
        record_->body->setLinearVelocity(btVector3(0, 0, 0));
        record_->body->setAngularVelocity(btVector3(0, 0, 0));
    }
    refresh();
}

void Rigidbody::setContinuousCollision(bool continuous) {
    if (continuous_ == continuous) return;
    continuous_ = continuous;
    refresh();
}

void Rigidbody::addForce(const Vec3& force, ForceMode mode) {
    // The value is checked first, so a non-finite force is logged even when the body would have
    // ignored it.
    if (!accept(force, "force") || !record_ || kinematic_) return;
    btRigidBody& b = *record_->body;
    // Bullet does not integrate a sleeping body, so without waking it the push would have no
    // effect.
    b.activate(true);
    switch (mode) {
        case ForceMode::Force:
            b.applyCentralForce(toBt(force));
            break;
        case ForceMode::Acceleration:
            // Bullet divides force by mass, so multiplying first cancels it: 3 m/s² on a 2 kg body
            // becomes 6 N and still gives 3 m/s².
            b.applyCentralForce(toBt(force * mass_));
            break;
        case ForceMode::Impulse:
            b.applyCentralImpulse(toBt(force));
            break;
        case ForceMode::VelocityChange:
            b.setLinearVelocity(b.getLinearVelocity() + toBt(force));
            break;
    }
}

void Rigidbody::addTorque(const Vec3& torque, ForceMode mode) {
    if (!accept(torque, "torque") || !record_ || kinematic_) return;
    btRigidBody& b = *record_->body;
    b.activate(true);
    switch (mode) {
        case ForceMode::Force:
            b.applyTorque(toBt(torque));
            break;
        case ForceMode::Acceleration:
            // The angular speed one step of this acceleration gives, whatever the inertia.
            b.setAngularVelocity(b.getAngularVelocity() + toBt(torque * static_cast<float>(Time::fixedDeltaTime())));
            break;
        case ForceMode::Impulse:
            b.applyTorqueImpulse(toBt(torque));
            break;
        case ForceMode::VelocityChange:
            b.setAngularVelocity(b.getAngularVelocity() + toBt(torque));
            break;
    }
}

// In the world Bullet's value is the current one, since contacts and gravity change it; velocity_
// answers only while the body is out.
Vec3 Rigidbody::velocity() const { return record_ ? toVec(record_->body->getLinearVelocity()) : velocity_; }

void Rigidbody::setVelocity(const Vec3& v) {
    if (!accept(v, "velocity")) return;
    // Stored before the early return, so a velocity set while the body is out of the world is not
    // lost.
    velocity_ = v;
    if (!record_ || kinematic_) return;
    record_->body->setLinearVelocity(toBt(v));
    record_->body->activate(true);
}

Vec3 Rigidbody::angularVelocity() const {
    return record_ ? toVec(record_->body->getAngularVelocity()) : angularVelocity_;
}

void Rigidbody::setAngularVelocity(const Vec3& w) {
    if (!accept(w, "angular velocity")) return;
    angularVelocity_ = w;
    if (!record_ || kinematic_) return;
    record_->body->setAngularVelocity(toBt(w));
    record_->body->activate(true);
}

Vec3 Rigidbody::position() const { return transform().position(); }

void Rigidbody::setPosition(const Vec3& p) {
    if (!accept(p, "position")) return;
    // The transform must change first, because teleportBody takes the pose from it.
    transform().setPosition(p);
    if (record_) PhysicsWorld::get().teleportBody(*this);
}

Quat Rigidbody::rotation() const { return transform().rotation(); }

void Rigidbody::setRotation(const Quat& q) {
    // A quaternion of almost zero length has no direction to normalise, so it describes no
    // rotation.
    if (!isFinite(q) || glm::length(q) < 1e-6f) {
        Debug::logError("physics: " + gameObject().path() + " was given an unusable rotation; it is ignored");
        return;
    }
    transform().setRotation(q);
    if (record_) PhysicsWorld::get().teleportBody(*this);
}

// A body out of the world reports false, not asleep.
bool Rigidbody::isSleeping() const { return record_ && !record_->body->isActive(); }

void Rigidbody::wakeUp() {
    if (record_) record_->body->activate(true);
}

}  // namespace engine
