// Plays animation clips on its object through a small state machine: states
// with a clip each, boolean parameters, and transitions from one state to
// another when a parameter takes a value. Clip events call the handlers
// registered under their names, at their times, once per pass of the clip
// even when a frame skips over them.
//
// It runs on game time, advanced by the AnimationSystem after update and
// routines and before lateUpdate, so lateUpdate can adjust an animated pose.
// Time scale 0 freezes it; so does disabling it or deactivating its object
// (it then resumes where it was). Each step first takes at most one
// transition whose condition holds, then moves the state's clip on, poses the
// tracked objects, and fires the events passed on the way. Transitions are
// immediate for the tracked objects; the new state starts its clip from 0.
//
// A state may play a skeletal clip instead (or as well): with a skeleton set,
// the animator keeps that skeleton's pose and bone matrices, which a skinned
// renderer on the same object or a child draws with. Entering a state fades
// the pose from where it was to the new clip over the crossfade time.
// A step only moves the clock: the pose and the bone matrices are worked out
// when they are read (the renderers read those a camera sees), so a crowd
// off screen costs no posing. What a read gives does not depend on when it
// is made.
//
// Build it in order: states, then parameters, then transitions. The first
// state added is the one it starts in.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/anim/animation_clip.hpp"
#include "engine/anim/skeletal_clip.hpp"
#include "engine/anim/skeleton.hpp"
#include "engine/core/component.hpp"
#include "engine/core/handle.hpp"

namespace engine {

class Animator : public Component {
public:
    // A clip may be null: the state then moves nothing.
    void addState(const std::string& name, std::shared_ptr<const AnimationClip> clip);
    // A state that poses the skeleton (see setSkeleton); its clip's length and
    // looping time the state as an AnimationClip's would.
    void addSkeletalState(const std::string& name, std::shared_ptr<const SkeletalClip> clip);
    void addBool(const std::string& name, bool initial = false);
    // Taken when `parameter` equals `value` while in `from`. Unknown states or
    // parameters: ignored, with a debug line.
    void addTransition(const std::string& from, const std::string& to, const std::string& parameter,
                       bool value = true);
    // Taken once the clip of `from` has played to its end (never for a looping clip).
    void addExitTransition(const std::string& from, const std::string& to);

    // The skeleton the skeletal states pose; its rest pose until a step runs.
    void setSkeleton(std::shared_ptr<const Skeleton> skeleton);
    const Skeleton* skeleton() const { return skeleton_.get(); }
    // Seconds a state entry takes to fade the pose into the new clip; 0 cuts.
    // Negative or non-numbers are ignored with a debug line.
    void setCrossfade(float seconds);
    const Pose& pose() const;
    // The skeleton's bone matrices for pose(), in the skinned mesh's space; empty without a skeleton.
    const std::vector<Mat4>& boneMatrices() const;

    // An unknown parameter is ignored (getBool gives false), with a debug line.
    void setBool(const std::string& name, bool value);
    bool getBool(const std::string& name) const;

    // Enters the state now with its clip at 0, even when already in it. An
    // unknown state is ignored with a debug line. Events of the pass being
    // fired when this is called from a handler stop there.
    void play(const std::string& state);
    // Empty while it has no states.
    const std::string& currentState() const;
    // Seconds into the current pass of the state's clip.
    double stateTime() const { return time_; }

    // Multiplies the clip time; 0 holds the pose. Negative or non-numbers are
    // ignored with a debug line.
    float speed() const { return speed_; }
    void setSpeed(float speed);

    // Handlers of one name run in the order added. An event without a handler
    // is reported once per name. A handler that throws is logged and the
    // others still run.
    void addEventHandler(const std::string& event, std::function<void()> handler);
    void removeEventHandlers(const std::string& event);

    void start() override;
    void onEnable() override;
    void onDisable() override;

private:
    friend class AnimationSystem;

    struct Transition {
        size_t to;
        std::string parameter;
        bool value;
        bool onFinish = false;  // taken when the clip has ended, not on a parameter
    };
    struct State {
        std::string name;
        std::shared_ptr<const AnimationClip> clip;
        std::vector<Transition> transitions;
        std::shared_ptr<const SkeletalClip> skeletal;
    };

    // One step of `dt` game seconds.
    void advance(double dt);
    void enter(size_t state);
    void bindTargets();
    void applyPose();
    // Brings pose_ (and fadeFrom_'s end) up to the clock, if a step moved it.
    void updatePose() const;
    void advanceSkeletal(const SkeletalClip& clip, double step);
    void collectEvents(const AnimationClip& clip, double from, double to, bool includeEnd,
                       std::vector<std::string>& due) const;
    void fire(const std::vector<std::string>& due);
    int stateIndex(const std::string& name) const;

    std::vector<State> states_;
    std::map<std::string, bool> bools_;
    std::map<std::string, std::vector<std::function<void()>>> handlers_;
    std::set<std::string> reported_;  // lines already logged, so each is logged once

    size_t current_ = 0;
    double time_ = 0;
    bool finished_ = false;       // a clip that does not loop reached its end
    bool bound_ = false;
    uint64_t epoch_ = 0;          // moves on each state entry
    float speed_ = 1;
    std::vector<Handle<GameObject>> targets_;  // per track of the current clip

    std::shared_ptr<const Skeleton> skeleton_;
    float crossfade_ = 0.2f;
    double fadeElapsed_ = 0;
    // Worked out on reading (see updatePose), hence mutable.
    mutable Pose fadeFrom_;  // the pose at the last state entry, faded out over crossfade_
    mutable Pose sampled_;   // the current clip's pose, before the fade
    mutable Pose pose_;
    mutable std::vector<Mat4> bones_;
    mutable bool poseStale_ = false;   // a step moved the clock since pose_ was worked out
    mutable bool bonesStale_ = false;  // pose_ changed since bones_ were
};

}  // namespace engine
