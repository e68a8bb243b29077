// The player's (or a walker's) body: an upright capsule moved only by move(),
// which slides it along static and kinematic geometry — walls stop it and it
// glides along them, it stands on floors, steps up ledges no higher than
// stepOffset, walks slopes up to slopeLimit and falls when moved down off an
// edge. It keeps `skinWidth` of air between itself and what it touches.
// Dynamic bodies do not block it; it pushes them. It passes through trigger
// volumes and both sides hear onTriggerEnter / onTriggerExit; it gets no
// onCollisionEnter (what it bumps into, it finds in the returned flags).
//
// Each move sweeps the capsule, grown by the skin, with Bullet's convex
// sweep test: up (a jump, or a step's height when walking), sideways with
// collide-and-slide (at most four surfaces; two leave their crease), then
// down. Sweeps cannot tunnel, whatever the speed. A step up is kept only if
// it ends on walkable ground, so steep faces hold it still.
//
// The transform is the controller's position: move() writes it at once, and
// a position set on the transform — also while the controller is switched
// off — is where the next move starts. Switched off it collides with nothing
// and move() does nothing.
#pragma once

#include "engine/physics/collider.hpp"

namespace engine {

enum class CollisionFlags : unsigned {
    None = 0,
    Sides = 1 << 0,
    Above = 1 << 1,
    Below = 1 << 2,
};
constexpr CollisionFlags operator|(CollisionFlags a, CollisionFlags b) {
    return static_cast<CollisionFlags>(static_cast<unsigned>(a) | static_cast<unsigned>(b));
}
constexpr CollisionFlags operator&(CollisionFlags a, CollisionFlags b) {
    return static_cast<CollisionFlags>(static_cast<unsigned>(a) & static_cast<unsigned>(b));
}
constexpr bool any(CollisionFlags f) { return f != CollisionFlags::None; }

class CharacterController final : public Collider {
public:
    float radius() const { return radius_; }
    void setRadius(float radius);
    // Full height, caps included.
    float height() const { return height_; }
    void setHeight(float height);
    // Degrees from flat: steeper surfaces are walls.
    float slopeLimit() const { return slopeLimit_; }
    void setSlopeLimit(float degrees);
    float stepOffset() const { return stepOffset_; }
    void setStepOffset(float height);
    float skinWidth() const { return skinWidth_; }
    void setSkinWidth(float width);

    // Moves by `motion` (world units, usually velocity * deltaTime) and says
    // which sides touched something on the way.
    CollisionFlags move(const Vec3& motion);
    bool isGrounded() const { return grounded_; }
    CollisionFlags collisionFlags() const { return flags_; }
    // The last move's displacement over the time it took.
    Vec3 velocity() const { return velocity_; }

private:
    std::unique_ptr<btCollisionShape> makeShape(const Vec3& worldScale) const override;
    bool isCharacter() const override { return true; }

    float radius_ = 0.5f;
    float height_ = 2.0f;
    float slopeLimit_ = 45.0f;
    float stepOffset_ = 0.3f;
    float skinWidth_ = 0.08f;

    bool grounded_ = false;
    CollisionFlags flags_ = CollisionFlags::None;
    Vec3 velocity_{0};
    // Where the last move left the object: if game code put it elsewhere
    // since, it is not standing on what it stood on.
    Vec3 lastPosition_{0};
    bool reportedOffMove_ = false;
};

}  // namespace engine
