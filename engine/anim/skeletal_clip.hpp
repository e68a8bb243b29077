// A skeleton's keyframed motion: channels that move one joint's translation,
// rotation or scale, each key to the next linearly (rotations by slerp) or
// in steps. Joints without a channel keep their rest pose. Before the first
// key a channel holds the first value, after the last key the last one.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/anim/skeleton.hpp"

namespace engine {

class SkeletalClip {
public:
    enum class Path { Translation, Rotation, Scale };
    enum class Interpolation { Linear, Step };
    struct Channel {
        int joint = 0;
        Path path = Path::Rotation;
        Interpolation interpolation = Interpolation::Linear;
        std::vector<float> times;  // rising
        std::vector<Vec4> values;  // one per time; rotations as (x, y, z, w)
    };

    // A length that is not a positive number is taken as the last key's time.
    SkeletalClip(std::string name, std::vector<Channel> channels, float length = 0, bool loop = false);

    const std::string& name() const { return name_; }
    float length() const { return length_; }
    bool loop() const { return loop_; }
    void setLoop(bool loop) { loop_ = loop; }
    const std::vector<Channel>& channels() const { return channels_; }

    // The skeleton's rest pose moved by the channels at `time`. Channels that
    // name no joint of the skeleton are left out.
    void sample(const Skeleton& skeleton, float time, Pose& out) const;

private:
    std::string name_;
    std::vector<Channel> channels_;
    float length_;
    bool loop_;
};

}  // namespace engine
