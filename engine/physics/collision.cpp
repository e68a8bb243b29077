/*
 * The body's object wins over the collider's because a collider may sit on a child of its body's
 * object.
 */
#include "engine/physics/collision.hpp"

#include "engine/physics/rigidbody.hpp"

namespace engine {

GameObject* Collision::gameObject() const {
    if (rigidbody) return &rigidbody->gameObject();
    return collider ? &collider->gameObject() : nullptr;
}

Transform* Collision::transform() const {
    GameObject* o = gameObject();
    return o ? &o->transform() : nullptr;
}

}  // namespace engine
