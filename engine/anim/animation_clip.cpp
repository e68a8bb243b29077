/*
 * Builds keyframed clips and reads values back from them. addKey and addEvent insert each entry at
 * its sorted place, so a track's keys stay in time order with no two at one time, and events stay
 * in time order as well. sample relies on this: it finds the two keys around a time by binary
 * search and mixes them. Refused input is logged and leaves the clip as it was.
 */
#include "engine/anim/animation_clip.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/debug.hpp"

namespace engine {

AnimationClip::AnimationClip(std::string name, float length, bool loop)
    : name_(std::move(name)), length_(length), loop_(loop) {
    // NaN would pass the `< 0` test, so it needs its own check; the clamp in addEvent needs a
    // length of at least 0.
    if (!std::isfinite(length_) || length_ < 0) {
        Debug::log("animation clip " + name_ + ": length " + std::to_string(length) + " ignored; using 0");
        length_ = 0;
    }
}

AnimationClip& AnimationClip::addKey(std::string_view path, Property property, float time, const Vec3& value) {
    if (!std::isfinite(time)) {
        Debug::log("animation clip " + name_ + ": a key at time " + std::to_string(time) + " ignored");
        return *this;
    }
    auto track = std::find_if(tracks_.begin(), tracks_.end(),
                              [&](const Track& t) { return t.path == path && t.property == property; });
    if (track == tracks_.end()) {
        // New tracks go at the end, which keeps existing indexes stable; Animator pairs its
        // targets with tracks by index.
        tracks_.push_back(Track{std::string(path), property, {}});
        track = tracks_.end() - 1;
    }
    auto& keys = track->keys;
    auto at = std::lower_bound(keys.begin(), keys.end(), time, [](const Key& k, float t) { return k.time < t; });
    if (at != keys.end() && at->time == time)
        at->value = value;
    else
        keys.insert(at, Key{time, value});
    return *this;
}

AnimationClip& AnimationClip::addEvent(float time, std::string handler) {
    if (!std::isfinite(time) || handler.empty()) {
        Debug::log("animation clip " + name_ + ": event \"" + handler + "\" at time " + std::to_string(time) +
                   " ignored");
        return *this;
    }
    const float clamped = std::clamp(time, 0.0f, length_);
    if (clamped != time)
        Debug::log("animation clip " + name_ + ": event \"" + handler + "\" at " + std::to_string(time) +
                   " moved to " + std::to_string(clamped) + ", within the clip");
    // After every event at the same time, so equal times fire in the order added.
    auto at = std::upper_bound(events_.begin(), events_.end(), clamped,
                               [](float t, const Event& e) { return t < e.time; });
    events_.insert(at, Event{clamped, std::move(handler)});
    return *this;
}

Vec3 AnimationClip::sample(const Track& track, float time) {
    const auto& keys = track.keys;
    if (keys.empty()) return Vec3(0);
    // Written as a negation so that a NaN time also gives the first value and never reaches the
    // search.
    if (!(time > keys.front().time)) return keys.front().value;
    if (time >= keys.back().time) return keys.back().value;
    auto next = std::upper_bound(keys.begin(), keys.end(), time, [](float t, const Key& k) { return t < k.time; });
    auto prev = next - 1;
    // With keys at 0.25 and 0.5, time 0.3 gives u = 0.05 / 0.25 = 0.2. addKey keeps times
    // distinct, so the divisor is not zero.
    const float u = (time - prev->time) / (next->time - prev->time);
    return glm::mix(prev->value, next->value, u);
}

}  // namespace engine
