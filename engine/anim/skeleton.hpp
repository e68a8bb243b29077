// A skinned model's bones: each joint's parent, its rest pose and the inverse
// bind matrix that takes a vertex from the mesh's space into the joint's.
// Joints are kept parents first, so one pass in order turns local poses into
// model-space bone matrices.
#pragma once

#include <string>
#include <vector>

#include "engine/core/math.hpp"

namespace engine {

// One joint's local transform: translation, rotation, scale, applied scale first.
struct JointPose {
    Vec3 translation{0};
    Quat rotation = kIdentityRotation;
    Vec3 scale{1};

    Mat4 matrix() const;
};

using Pose = std::vector<JointPose>;

class Skeleton {
public:
    struct Joint {
        std::string name;
        int parent = -1;  // an earlier joint, or -1 for a root
        JointPose rest;
        Mat4 inverseBind{1.0f};
    };

    // Joints whose parent is not an earlier joint are made roots, with a debug line.
    explicit Skeleton(std::vector<Joint> joints);

    const std::vector<Joint>& joints() const { return joints_; }
    size_t size() const { return joints_.size(); }
    // -1 when there is none of that name.
    int find(const std::string& name) const;
    Pose restPose() const;

    // Per joint: its model-space transform under `pose` times its inverse bind
    // matrix, which is what a vertex bound to it is multiplied by. A pose of
    // the wrong size is taken as the rest pose.
    void boneMatrices(const Pose& pose, std::vector<Mat4>& out) const;

private:
    std::vector<Joint> joints_;
};

// `a` and `b` mixed: 0 gives a, 1 gives b (rotations by the shorter way).
void blendPoses(const Pose& a, const Pose& b, float weight, Pose& out);

}  // namespace engine
