// What onCollisionEnter tells a component about the contact that just began:
// the other side's collider and body, where and how hard they met.
#pragma once

#include "engine/core/game_object.hpp"
#include "engine/core/math.hpp"
#include "engine/physics/collider.hpp"

namespace engine {

class Rigidbody;

struct Collision {
    Collider* collider = nullptr;    // the other side's collider
    Rigidbody* rigidbody = nullptr;  // the other side's body; null for static geometry
    Vec3 point{0};                   // a world point of the contact
    Vec3 normal{0, 1, 0};            // from the other side's surface towards this side
    // The other side's velocity minus this side's, just before they met.
    Vec3 relativeVelocity{0};

    // The other side's body object when it has one, else its collider's
    // object; null only for a Collision that names no collider.
    GameObject* gameObject() const;
    Transform* transform() const;
};

}  // namespace engine
