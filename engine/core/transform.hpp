// Position, rotation and scale of a scene object, relative to its parent.
#pragma once

#include <string_view>
#include <vector>

#include "engine/core/math.hpp"

namespace engine {

class GameObject;

// Holds only the local pose; world values are derived through the parent chain. Copying is
// disabled because parent and children refer to each other by address.
class Transform {
public:
    explicit Transform(GameObject& owner) : owner_(owner) {}
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    GameObject& gameObject() const { return owner_; }

    Vec3 localPosition() const { return localPosition_; }
    void setLocalPosition(const Vec3& p) { localPosition_ = p; }
    Quat localRotation() const { return localRotation_; }
    // Normalizing here stops rounding drift from building up when rotate() multiplies onto the
    // stored rotation again and again.
    void setLocalRotation(const Quat& q) { localRotation_ = glm::normalize(q); }
    Vec3 localScale() const { return localScale_; }
    void setLocalScale(const Vec3& s) { localScale_ = s; }
    Vec3 localEulerAngles() const { return eulerFromQuat(localRotation_); }
    void setLocalEulerAngles(const Vec3& degrees) { localRotation_ = quatFromEuler(degrees); }

    Vec3 position() const;
    void setPosition(const Vec3& p);
    Quat rotation() const;
    void setRotation(const Quat& q);
    Vec3 eulerAngles() const { return eulerFromQuat(rotation()); }
    void setEulerAngles(const Vec3& degrees) { setRotation(quatFromEuler(degrees)); }
    // The product of the local scales up the chain, per axis.
    Vec3 lossyScale() const;

    Vec3 forward() const { return forwardOf(rotation()); }
    Vec3 right() const { return rightOf(rotation()); }
    Vec3 up() const { return upOf(rotation()); }

    // The offset is in world axes: going through setPosition takes out the parent's rotation and
    // scale, so under a parent scaled by 2 an offset of 4 changes the local position by 2.
    void translate(const Vec3& worldOffset) { setPosition(position() + worldOffset); }
    // Rotates by Euler angles about the object's own axes.
    void rotate(const Vec3& degrees) { setLocalRotation(localRotation_ * quatFromEuler(degrees)); }
    void lookAt(const Vec3& worldTarget, const Vec3& worldUp = Vec3(0, 1, 0));

    Mat4 localToWorldMatrix() const;
    Vec3 transformPoint(const Vec3& local) const;
    Vec3 inverseTransformPoint(const Vec3& world) const;
    // Applies rotation alone, so the vector keeps its length whatever the scale, unlike
    // transformPoint.
    Vec3 transformDirection(const Vec3& local) const { return rotation() * local; }

    Transform* parent() const { return parent_; }
    // Re-parents; with worldPositionStays the object keeps its world pose.
    void setParent(Transform* parent, bool worldPositionStays = true);
    size_t childCount() const { return children_.size(); }
    // Unchecked: i must be below childCount().
    Transform& child(size_t i) const { return *children_[i]; }
    // A live reference: setParent and setAsLastSibling change this vector, so copy it before a
    // loop that calls either.
    const std::vector<Transform*>& children() const { return children_; }
    // A child by name, or a path "a/b/c" below this transform; inactive ones included.
    Transform* find(std::string_view path) const;
    // Also true for the transform itself, which setParent relies on.
    bool isChildOf(const Transform& other) const;
    size_t siblingIndex() const;
    void setAsLastSibling();

private:
    friend class Scene;
    GameObject& owner_;
    Vec3 localPosition_{0, 0, 0};
    Quat localRotation_ = kIdentityRotation;
    Vec3 localScale_{1, 1, 1};
    // Null for a root, whose local pose is then its world pose.
    Transform* parent_ = nullptr;
    // Not owned. The order is the sibling order, and setParent keeps it in step with each child's
    // parent_.
    std::vector<Transform*> children_;
};

}  // namespace engine
