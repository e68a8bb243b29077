// Base of the shapes that take part in physics: solid colliders that bodies
// rest on and bounce off, and trigger volumes that only report what is inside.
// A collider joins the world when it is enabled in an active object and leaves
// it at once when it is disabled, its object deactivated, or it is destroyed,
// so queries stop finding it in that same moment. Colliders without a
// Rigidbody on their object or a parent are static geometry (moving their
// transform still works: the world picks the new pose up at the next step).
// Shapes scale with the object's lossy scale; `center` is in the object's
// local space.
#pragma once

#include <memory>

#include "engine/core/component.hpp"
#include "engine/core/math.hpp"

class btCollisionShape;

namespace engine {

class PhysicsWorld;
class Rigidbody;
namespace physics_detail {
struct ColliderRecord;
struct Access;
}  // namespace physics_detail

class Collider : public Component {
public:
    ~Collider() override;

    bool isTrigger() const { return isTrigger_; }
    void setTrigger(bool trigger);
    Vec3 center() const { return center_; }
    void setCenter(const Vec3& center);

    // The body this collider moves with; null for static geometry, for a
    // character controller, and while the collider is out of the world.
    Rigidbody* attachedRigidbody() const;
    // In the physics world now: enabled, in an active object, with a usable shape.
    bool inWorld() const;

    void onEnable() final;
    void onDisable() final;
    void onDestroy() final;

protected:
    Collider() = default;

    // Call after a field that changes the shape was set: the world rebuilds it at once.
    void shapeChanged();
    // The Bullet shape at this world scale, or null when none can be made
    // (the reason goes to the debug log).
    virtual std::unique_ptr<btCollisionShape> makeShape(const Vec3& worldScale) const = 0;
    // Triangle meshes never move with a body.
    virtual bool staticOnly() const { return false; }
    virtual bool isCharacter() const { return false; }
    physics_detail::ColliderRecord* record() const { return record_; }

private:
    friend class PhysicsWorld;
    friend struct physics_detail::Access;

    bool isTrigger_ = false;
    Vec3 center_{0, 0, 0};
    physics_detail::ColliderRecord* record_ = nullptr;
};

}  // namespace engine
