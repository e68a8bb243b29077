/*
 * Stores a position, rotation and scale relative to the parent and works out the world values on
 * demand by climbing the parent chain. Nothing is cached, so a change to a parent shows in its
 * descendants at the next read, and each read costs one step per ancestor. World setters convert
 * back into the parent's space before storing. setParent keeps parent_ and the parent's children_
 * in step, which the sibling methods rely on.
 */
#include "engine/core/transform.hpp"

#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/expect.hpp"
#include "engine/core/game_object.hpp"

namespace engine {

// Scale applies first, then rotation, then translation, and the parent's matrix last.
Mat4 Transform::localToWorldMatrix() const {
    Mat4 local = glm::translate(Mat4(1.0f), localPosition_) * glm::mat4_cast(localRotation_) *
                 glm::scale(Mat4(1.0f), localScale_);
    return parent_ ? parent_->localToWorldMatrix() * local : local;
}

// A parent at (10, 0, 0) with scale 2 and no rotation puts a child at local (1, 0, 0) at (12, 0,
// 0). The object's own rotation and scale play no part.
Vec3 Transform::position() const {
    return parent_ ? Vec3(parent_->localToWorldMatrix() * Vec4(localPosition_, 1.0f)) : localPosition_;
}

void Transform::setPosition(const Vec3& p) {
    localPosition_ = parent_ ? Vec3(glm::inverse(parent_->localToWorldMatrix()) * Vec4(p, 1.0f)) : p;
}

Quat Transform::rotation() const {
    return parent_ ? glm::normalize(parent_->rotation() * localRotation_) : localRotation_;
}

void Transform::setRotation(const Quat& q) {
    localRotation_ = parent_ ? glm::normalize(glm::inverse(parent_->rotation()) * q) : glm::normalize(q);
}

// A product per axis that leaves rotation out, so it is only approximate for a rotated child of an
// unevenly scaled parent.
Vec3 Transform::lossyScale() const { return parent_ ? parent_->lossyScale() * localScale_ : localScale_; }

void Transform::lookAt(const Vec3& target, const Vec3& worldUp) {
    const Vec3 dir = target - position();
    if (glm::length(dir) < 1e-6f) return;
    const Vec3 f = glm::normalize(dir);
    Vec3 r = glm::cross(worldUp, f);
    // Looking straight along worldUp leaves the cross product near zero, with no sideways
    // direction to normalise; +Z stands in for up.
    if (glm::length(r) < 1e-6f) r = glm::cross(Vec3(0, 0, 1), f);
    r = glm::normalize(r);
    const Vec3 u = glm::cross(f, r);
    // Columns are the images of +X, +Y, +Z.
    setRotation(glm::quat_cast(glm::mat3(r, u, f)));
}

Vec3 Transform::transformPoint(const Vec3& local) const {
    return Vec3(localToWorldMatrix() * Vec4(local, 1.0f));
}

Vec3 Transform::inverseTransformPoint(const Vec3& world) const {
    return Vec3(glm::inverse(localToWorldMatrix()) * Vec4(world, 1.0f));
}

bool Transform::isChildOf(const Transform& other) const {
    for (const Transform* t = this; t; t = t->parent_)
        if (t == &other) return true;
    return false;
}

void Transform::setParent(Transform* parent, bool worldPositionStays) {
    GRISK_EXPECT(!parent || &parent->gameObject().scene() == &gameObject().scene(),
                 "setParent: the parent is an object of another scene or engine");
    // isChildOf counts the object itself and its descendants, so this also keeps the hierarchy
    // free of cycles, on which the climbs up the parent chain would never end.
    if (parent == parent_ || parent == this || (parent && parent->isChildOf(*this))) return;
    // World values depend on the old parent, so they are read before the links change.
    const Vec3 worldPos = position();
    const Quat worldRot = rotation();
    const Vec3 worldScale = lossyScale();
    if (parent_) {
        auto& siblings = parent_->children_;
        siblings.erase(std::find(siblings.begin(), siblings.end(), this));
    }
    parent_ = parent;
    if (parent_) parent_->children_.push_back(this);
    if (worldPositionStays) {
        setPosition(worldPos);
        setRotation(worldRot);
        const Vec3 ps = parent_ ? parent_->lossyScale() : Vec3(1);
        // World scale 6 under a parent of scale 2 becomes local 3. An axis the parent flattens to
        // 0 gets 0 instead of a division by zero.
        localScale_ = Vec3(ps.x != 0 ? worldScale.x / ps.x : 0, ps.y != 0 ? worldScale.y / ps.y : 0,
                           ps.z != 0 ? worldScale.z / ps.z : 0);
    }
    owner_.refreshActive();
}

// Each part names a direct child, and the first child of that name is taken without going back:
// with two children "Arm", a "Hand" under the second is not found by "Arm/Hand". An empty path
// gives this transform.
Transform* Transform::find(std::string_view path) const {
    const Transform* at = this;
    while (!path.empty()) {
        const size_t slash = path.find('/');
        const std::string_view part = path.substr(0, slash);
        const Transform* next = nullptr;
        for (Transform* c : at->children_)
            if (c->owner_.name == part) {
                next = c;
                break;
            }
        if (!next) return nullptr;
        at = next;
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    return const_cast<Transform*>(at);
}

size_t Transform::siblingIndex() const {
    if (!parent_) return 0;
    auto& s = parent_->children_;
    return static_cast<size_t>(std::find(s.begin(), s.end(), this) - s.begin());
}

void Transform::setAsLastSibling() {
    if (!parent_) return;
    auto& s = parent_->children_;
    s.erase(std::find(s.begin(), s.end(), this));
    s.push_back(this);
}

}  // namespace engine
