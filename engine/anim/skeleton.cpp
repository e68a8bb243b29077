#include "engine/anim/skeleton.hpp"

#include <algorithm>

#include "engine/core/debug.hpp"

namespace engine {

Mat4 JointPose::matrix() const {
    // translate * rotate * scale, written out: a crowd poses thousands of
    // joints a frame, and two full matrix products each were most of it.
    Mat4 m = glm::mat4_cast(rotation);
    m[0] *= scale.x;
    m[1] *= scale.y;
    m[2] *= scale.z;
    m[3] = Vec4(translation, 1);
    return m;
}

namespace {

// a * b for two affine transforms (bottom row 0 0 0 1), as joints' are.
Mat4 affineProduct(const Mat4& a, const Mat4& b) {
    Mat4 r;
    for (int c = 0; c < 3; ++c) r[c] = a[0] * b[c].x + a[1] * b[c].y + a[2] * b[c].z;
    r[3] = a[0] * b[3].x + a[1] * b[3].y + a[2] * b[3].z + a[3];
    return r;
}

}  // namespace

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
        out[i] = p < 0 ? local : affineProduct(out[static_cast<size_t>(p)], local);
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
