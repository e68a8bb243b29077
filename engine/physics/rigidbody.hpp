// A simulated body: the object moves under gravity, forces and contacts, and
// the world writes its pose back into the transform after every step. Its
// shape is every solid collider on the object and its children (a compound);
// trigger colliders among them move with it without touching anything. It
// turns about the volume-weighted centre of its solid colliders.
//
// Drag works as in common engines, not as Bullet's damping: each step
// velocity *= 1 / (1 + drag * dt), angular velocity likewise with angularDrag.
// Continuous collision detection sets Bullet's motion threshold to half the
// body's smallest extent and sweeps a sphere of 0.9 times that, so a fast
// small body stops at thin walls instead of passing through them.
//
// Setting the transform from game code teleports the body at the next step
// (velocity kept); setPosition/setRotation here teleport it at once. A
// kinematic body is moved only by game code (best from fixedUpdate, so it
// moves evenly per step); it pushes dynamic bodies. Continuous collision
// works for a body of one collider (Bullet sweeps convex shapes only).
// Switched off, the body leaves the world and its colliders stay behind as
// static geometry; switched on again it goes on with the velocity it had.
#pragma once

#include "engine/core/component.hpp"
#include "engine/core/math.hpp"

namespace engine {

class PhysicsWorld;
namespace physics_detail {
struct BodyRecord;
struct Access;
}  // namespace physics_detail

enum class ForceMode {
    Force,           // newtons, spread over the next step
    Acceleration,    // like Force, ignoring mass
    Impulse,         // newton-seconds, now
    VelocityChange,  // like Impulse, ignoring mass
};

class Rigidbody final : public Component {
public:
    ~Rigidbody() override;

    float mass() const { return mass_; }
    void setMass(float mass);
    float drag() const { return drag_; }
    void setDrag(float drag);
    float angularDrag() const { return angularDrag_; }
    void setAngularDrag(float angularDrag);
    bool useGravity() const { return useGravity_; }
    void setUseGravity(bool use);
    bool isKinematic() const { return kinematic_; }
    void setKinematic(bool kinematic);
    bool continuousCollision() const { return continuous_; }
    void setContinuousCollision(bool continuous);

    // Ignored on a kinematic body and while the body is out of the world.
    void addForce(const Vec3& force, ForceMode mode = ForceMode::Force);
    // Newton-metres (Force) or radians per second (the others): Force acts
    // over the next step, Acceleration adds one step's worth of spin now,
    // Impulse and VelocityChange act now.
    void addTorque(const Vec3& torque, ForceMode mode = ForceMode::Force);

    Vec3 velocity() const;
    void setVelocity(const Vec3& v);
    // Radians per second about world axes.
    Vec3 angularVelocity() const;
    void setAngularVelocity(const Vec3& w);

    Vec3 position() const;
    void setPosition(const Vec3& p);
    Quat rotation() const;
    void setRotation(const Quat& q);

    bool isSleeping() const;
    void wakeUp();
    // In the physics world now: enabled in an active object.
    bool inWorld() const { return record_ != nullptr; }

    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;

private:
    friend class PhysicsWorld;
    friend struct physics_detail::Access;

    // True when the value is usable; otherwise logs one line naming `what`.
    bool accept(const Vec3& v, const char* what) const;
    void refresh();

    float mass_ = 1.0f;
    float drag_ = 0.0f;
    float angularDrag_ = 0.05f;
    bool useGravity_ = true;
    bool kinematic_ = false;
    bool continuous_ = false;
    // Kept while out of the world, so a body switched off and on moves on.
    Vec3 velocity_{0};
    Vec3 angularVelocity_{0};
    physics_detail::BodyRecord* record_ = nullptr;
};

}  // namespace engine
