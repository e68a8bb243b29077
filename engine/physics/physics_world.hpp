// The physics of the loaded scene: a Bullet world that colliders, bodies and
// character controllers join while they are enabled in active objects. Each
// engine fixed step (0.02 s of game time; none at time scale 0, so physics
// freezes) it
//   1. pushes into Bullet the poses of static and kinematic colliders that
//      moved and of bodies whose transform game code set,
//   2. steps Bullet once by exactly that step,
//   3. writes dynamic bodies' poses back into their transforms,
//   4. reports what began and ended: onTriggerEnter / onTriggerExit once per
//      pair and onCollisionEnter on the first step of a contact, to the
//      enabled components of active objects on both sides (the collider's
//      object and, when different, the object of the body it moves with).
// A collider removed while inside a trigger or touching something leaves
// without an exit report; enabled again it is a new arrival.
//
// Setting up: the app calls PhysicsWorld::install(engine) once after making
// the engine (tests do the same); get() finds the current engine's world and
// installs one when there is none, which is what colliders and bodies do when
// they are enabled. Either way the engine owns the world (adoptSystem): it is
// emptied whenever a scene unloads and destroyed with the engine, after its
// last scene has unloaded.
#pragma once

#include <memory>

#include "engine/core/engine.hpp"
#include "engine/core/math.hpp"

class btDiscreteDynamicsWorld;

namespace engine {

class Collider;
class Rigidbody;
class CharacterController;
namespace physics_detail {
struct WorldState;
}

class PhysicsWorld final : public System {
public:
    static PhysicsWorld& install(Engine& engine);
    // The current engine's world, installed if it has none.
    static PhysicsWorld& get();
    // The current engine's world, or null (no engine, or none installed).
    static PhysicsWorld* find();

    ~PhysicsWorld() override;
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    Vec3 gravity() const { return gravity_; }
    void setGravity(const Vec3& g);

    // Pushes poses that game code changed into Bullet now (the first stage of a step).
    void syncTransforms();

    void onFixedStep(double dt) override;
    // Everything in the world belongs to the scene: it all goes.
    void onSceneUnload() override;

    // For engine modules that query Bullet directly.
    btDiscreteDynamicsWorld& bullet();

private:
    friend class Collider;
    friend class Rigidbody;
    friend class CharacterController;

    explicit PhysicsWorld(Engine& engine);

    void addCollider(Collider& c);
    void removeCollider(Collider& c);
    // After a shape field changed; a trigger that became solid (or back) is a new arrival everywhere.
    void rebuildCollider(Collider& c, bool kindChanged);
    // Puts a collider's own collision object where its transform is, now.
    void placeCollider(Collider& c);
    void addBody(Rigidbody& rb);
    void removeBody(Rigidbody& rb);
    // After mass, kinematic, gravity or collision detection changed.
    void rebuildBody(Rigidbody& rb);
    // Moves a body to its transform's pose now.
    void teleportBody(Rigidbody& rb);

    Engine* engine_;
    Vec3 gravity_{0.0f, -9.81f, 0.0f};
    std::unique_ptr<physics_detail::WorldState> state_;
};

}  // namespace engine
