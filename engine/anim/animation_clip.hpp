// A keyframed animation: tracks that move the animated object or one of its
// descendants (by path), and named events at set times. Values between keys
// are interpolated linearly; before the first key a track holds the first
// value, after the last key the last one. Rotations are Euler angles in
// degrees, interpolated component by component, so a key at 350 followed by
// one at 370 turns 20 degrees (one at 10 would turn back 340).
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math.hpp"

namespace engine {

class AnimationClip {
public:
    enum class Property { Position, Rotation, Scale };  // all local to the parent
    struct Key {
        float time = 0;
        Vec3 value{0, 0, 0};
    };
    struct Track {
        std::string path;  // "" is the animated object; "a/b" a descendant of it
        Property property = Property::Position;
        std::vector<Key> keys;  // by time
    };
    struct Event {
        float time = 0;
        std::string handler;  // the name handlers are registered under on the Animator
    };

    // A length that is not a positive number is taken as 0, with a debug line.
    AnimationClip(std::string name, float length, bool loop = false);
    static std::shared_ptr<AnimationClip> create(std::string name, float length, bool loop = false) {
        return std::make_shared<AnimationClip>(std::move(name), length, loop);
    }

    const std::string& name() const { return name_; }
    float length() const { return length_; }
    bool loop() const { return loop_; }

    // A key on the track for (path, property), made on first use. A second key
    // at the same time replaces the first; a time that is not a number is
    // ignored with a debug line.
    AnimationClip& addKey(std::string_view path, Property property, float time, const Vec3& value);
    // An event is kept within 0..length (clamped, with a debug line); at both
    // ends it fires once per pass too. An empty handler name or a time that is
    // not a number is ignored with a debug line.
    AnimationClip& addEvent(float time, std::string handler);

    const std::vector<Track>& tracks() const { return tracks_; }
    const std::vector<Event>& events() const { return events_; }  // by time, then in the order added

    // The track's value at `time`; a track without keys gives zero.
    static Vec3 sample(const Track& track, float time);

private:
    std::string name_;
    float length_;
    bool loop_;
    std::vector<Track> tracks_;
    std::vector<Event> events_;
};

}  // namespace engine
