/*
 * Turns keyed channels into joint poses. The constructor drops channels that cannot be read and
 * normalizes rotations once, so sampling can use the keys without checking them again. sample()
 * then writes the rest pose and lets each channel replace one part of one joint. It takes the time
 * as given: neither the length nor the loop flag wraps it here.
 */
#include "engine/anim/skeletal_clip.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/debug.hpp"

namespace engine {

namespace {

// Rotation keys are normalized once, when the clip is made.
Quat asQuat(const Vec4& v) { return Quat(v.w, v.x, v.y, v.z); }

// The channel's value at `time`, as a Vec4 (rotations slerped).
Vec4 valueAt(const SkeletalClip::Channel& c, float time) {
    const auto& t = c.times;
    if (time <= t.front()) return c.values.front();
    if (time >= t.back()) return c.values.back();
    // With keys at 0, 1 and 3 and time 1.5, the first later key is index 2, so lo is 1 and w is
    // 0.5 / 2 = 0.25.
    const size_t hi = static_cast<size_t>(std::upper_bound(t.begin(), t.end(), time) - t.begin());
    const size_t lo = hi - 1;
    if (c.interpolation == SkeletalClip::Interpolation::Step) return c.values[lo];
    const float span = t[hi] - t[lo];
    const float w = span > 0 ? (time - t[lo]) / span : 1.0f;
    if (c.path != SkeletalClip::Path::Rotation) return glm::mix(c.values[lo], c.values[hi], w);
    const Quat q = glm::slerp(asQuat(c.values[lo]), asQuat(c.values[hi]), w);
    return {q.x, q.y, q.z, q.w};
}

}  // namespace

SkeletalClip::SkeletalClip(std::string name, std::vector<Channel> channels, float length, bool loop)
    : name_(std::move(name)), length_(0), loop_(loop) {
    float last = 0;
    for (Channel& c : channels) {
        const bool sorted = std::is_sorted(c.times.begin(), c.times.end());
        const bool finite = std::all_of(c.times.begin(), c.times.end(), [](float x) { return std::isfinite(x); });
        // valueAt() reads the first and last key and searches by time, so it needs keys, in order.
        // Equal times pass: the value jumps there, and the later key wins.
        if (c.times.empty() || c.times.size() != c.values.size() || !sorted || !finite) {
            Debug::log("clip " + name_ + ": a channel of joint " + std::to_string(c.joint) +
                       " has keys out of order or without values; left out");
            continue;
        }
        if (c.path == Path::Rotation)
            for (Vec4& v : c.values) {
                const Quat q = glm::normalize(Quat(v.w, v.x, v.y, v.z));
                v = {q.x, q.y, q.z, q.w};
            }
        last = std::max(last, c.times.back());
        channels_.push_back(std::move(c));
    }
    // Only kept channels count towards last, so a dropped one cannot stretch the clip.
    length_ = std::isfinite(length) && length > 0 ? length : last;
}

void SkeletalClip::sample(const Skeleton& skeleton, float time, Pose& out) const {
    const auto& joints = skeleton.joints();
    out.resize(joints.size());
    // Clears what out held before, and leaves a joint with only a rotation channel its rest
    // translation and scale.
    for (size_t i = 0; i < joints.size(); ++i) out[i] = joints[i].rest;
    for (const Channel& c : channels_) {
        if (c.joint < 0 || static_cast<size_t>(c.joint) >= out.size()) continue;
        const Vec4 v = valueAt(c, time);
        JointPose& p = out[static_cast<size_t>(c.joint)];
        switch (c.path) {
            case Path::Translation: p.translation = Vec3(v); break;
            case Path::Rotation: p.rotation = asQuat(v); break;
            case Path::Scale: p.scale = Vec3(v); break;
        }
    }
}

}  // namespace engine
