#include "engine/anim/skeleton.hpp"

#include <algorithm>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/debug.hpp"

namespace engine {

Mat4 JointPose::matrix() const {
    return glm::translate(Mat4(1.0f), translation) * glm::mat4_cast(rotation) * glm::scale(Mat4(1.0f), scale);
}

Skeleton::Skeleton(std::vector<Joint> joints) : joints_(std::move(joints)) {
    for (size_t i = 0; i < joints_.size(); ++i) {
        Joint& j = joints_[i];
        if (j.parent >= static_cast<int>(i) || j.parent < -1) {
            Debug::log("skeleton: joint " + j.name + " names a parent that does not come before it; made a root");
            j.parent = -1;
        }
    }
}

int Skeleton::find(const std::string& name) const {
    for (size_t i = 0; i < joints_.size(); ++i)
        if (joints_[i].name == name) return static_cast<int>(i);
    return -1;
}

Pose Skeleton::restPose() const {
    Pose pose(joints_.size());
    for (size_t i = 0; i < joints_.size(); ++i) pose[i] = joints_[i].rest;
    return pose;
}

void Skeleton::boneMatrices(const Pose& pose, std::vector<Mat4>& out) const {
    const bool usable = pose.size() == joints_.size();
    out.resize(joints_.size());
    // First the model-space transforms (parents are done before their children), then the binds.
    for (size_t i = 0; i < joints_.size(); ++i) {
        const Mat4 local = (usable ? pose[i] : joints_[i].rest).matrix();
        const int p = joints_[i].parent;
        out[i] = p < 0 ? local : out[static_cast<size_t>(p)] * local;
    }
    for (size_t i = 0; i < joints_.size(); ++i) out[i] = out[i] * joints_[i].inverseBind;
}

void blendPoses(const Pose& a, const Pose& b, float weight, Pose& out) {
    const size_t n = std::min(a.size(), b.size());
    out.resize(n);
    const float w = std::clamp(weight, 0.0f, 1.0f);
    for (size_t i = 0; i < n; ++i) {
        out[i].translation = glm::mix(a[i].translation, b[i].translation, w);
        out[i].scale = glm::mix(a[i].scale, b[i].scale, w);
        out[i].rotation = glm::normalize(glm::slerp(a[i].rotation, b[i].rotation, w));
    }
}

}  // namespace engine
