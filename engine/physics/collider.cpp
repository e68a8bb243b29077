/*
 * Ties a collider's membership in the physics world to its component lifecycle: enabling adds it,
 * disabling or destroying removes it, and setters in between trigger a rebuild. The shared state
 * is record_; while it is null the setters just store their value.
 */
#include "engine/physics/collider.hpp"

#include "engine/core/debug.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/scene.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/physics/world_records.hpp"

namespace engine {

Collider::~Collider() {
    // The engine always disables a component before freeing it; this only
    // guards against a collider freed some other way.
    if (record_)
        if (PhysicsWorld* w = PhysicsWorld::find()) w->removeCollider(*this);
}

void Collider::setTrigger(bool trigger) {
    if (isTrigger_ == trigger) return;
    isTrigger_ = trigger;
    if (record_) PhysicsWorld::get().rebuildCollider(*this, true);
}

void Collider::setCenter(const Vec3& center) {
    // Checked before storing, so a NaN or infinite centre leaves the old one in place and causes
    // no rebuild.
    if (!physics_detail::isFinite(center)) {
        Debug::logError("physics: " + gameObject().path() + " collider centre must be finite; it stays as it was");
        return;
    }
    center_ = center;
    shapeChanged();
}

void Collider::shapeChanged() {
    if (record_) PhysicsWorld::get().rebuildCollider(*this, false);
}

Rigidbody* Collider::attachedRigidbody() const { return record_ && record_->body ? record_->body->rigidbody : nullptr; }

bool Collider::inWorld() const { return record_ && record_->shape; }

void Collider::onEnable() { PhysicsWorld::install(gameObject().scene().engine()).addCollider(*this); }

// Uses find() and tests for null, so switching off a collider when there is no world does nothing.
void Collider::onDisable() {
    if (PhysicsWorld* w = PhysicsWorld::find()) w->removeCollider(*this);
}

void Collider::onDestroy() {
    if (PhysicsWorld* w = PhysicsWorld::find()) w->removeCollider(*this);
}

}  // namespace engine
