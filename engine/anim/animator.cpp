/*
 * Drives an animator's state machine and splits each frame's work into moving a clock and showing
 * the result. The animation system calls advance, which may switch state through enter, moves
 * time_, and then either poses the tracked objects and fires the clip's events or, for a skeletal
 * clip, only marks the pose stale. Readers of the pose or the bone matrices finish that work
 * through updatePose, so these const calls do change the mutable caches. Transitions refer to
 * states by index, which stays valid because states_ only grows.
 */
#include "engine/anim/animator.hpp"

#include <cmath>
#include <exception>

#include "engine/anim/animation_system.hpp"
#include "engine/core/debug.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/game_object.hpp"

namespace engine {

namespace {
// A clip far shorter than a frame would otherwise loop without end in one step.
constexpr int kMaxPassesPerStep = 1000;
// currentState returns a reference, so the empty name has to outlive the call.
const std::string kNoState;
}  // namespace

void Animator::addState(const std::string& name, std::shared_ptr<const AnimationClip> clip) {
    if (stateIndex(name) >= 0) {
        Debug::log("animator " + gameObject().path() + ": state " + name + " already exists; not added again");
        return;
    }
    states_.push_back(State{name, std::move(clip), {}, nullptr});
    if (states_.size() == 1) enter(0);
}

void Animator::addSkeletalState(const std::string& name, std::shared_ptr<const SkeletalClip> clip) {
    // Asked before addState, since afterwards the name exists either way. For a duplicate nothing
    // is added, and back() could be an unrelated state whose clip must not be replaced.
    const bool fresh = stateIndex(name) < 0;
    addState(name, std::shared_ptr<const AnimationClip>());
    if (fresh) states_.back().skeletal = std::move(clip);
}

void Animator::addExitTransition(const std::string& from, const std::string& to) {
    const int f = stateIndex(from);
    const int t = stateIndex(to);
    if (f < 0 || t < 0) {
        Debug::log("animator " + gameObject().path() + ": exit transition " + from + " -> " + to +
                   " ignored; add its states first");
        return;
    }
    // The empty parameter and the false are placeholders: with onFinish set, advance looks at
    // finished_ alone.
    states_[static_cast<size_t>(f)].transitions.push_back(Transition{static_cast<size_t>(t), {}, false, true});
}

void Animator::setSkeleton(std::shared_ptr<const Skeleton> skeleton) {
    skeleton_ = std::move(skeleton);
    pose_ = skeleton_ ? skeleton_->restPose() : Pose{};
    // A running fade belongs to the former skeleton, which may have another number of bones, so it
    // is dropped together with a step not yet worked out.
    fadeFrom_.clear();
    // The buffers a pose is sampled and blended into, sized now: a Grisk
    // first seen in the middle of a fight poses without asking the heap.
    sampled_.reserve(pose_.size());
    fadeFrom_.reserve(pose_.size());
    bones_.clear();
    poseStale_ = false;
    bonesStale_ = false;
    if (skeleton_) skeleton_->boneMatrices(pose_, bones_);
}

const Pose& Animator::pose() const {
    updatePose();
    return pose_;
}

const std::vector<Mat4>& Animator::boneMatrices() const {
    // Has to run before bonesStale_ is tested, because working out a new pose is what sets that
    // flag. Further reads before the next step return the matrices already held.
    updatePose();
    if (bonesStale_) {
        bonesStale_ = false;
        if (skeleton_) skeleton_->boneMatrices(pose_, bones_);
    }
    return bones_;
}

void Animator::setCrossfade(float seconds) {
    if (!std::isfinite(seconds) || seconds < 0) {
        Debug::log("animator " + gameObject().path() + ": crossfade " + std::to_string(seconds) + " ignored");
        return;
    }
    // This also reaches a fade in progress, since updatePose compares fadeElapsed_ with the
    // current value. With 0 that comparison fails, so the division by it is not reached.
    crossfade_ = seconds;
}

void Animator::addBool(const std::string& name, bool initial) { bools_[name] = initial; }

void Animator::addTransition(const std::string& from, const std::string& to, const std::string& parameter,
                             bool value) {
    const int f = stateIndex(from);
    const int t = stateIndex(to);
    if (f < 0 || t < 0 || !bools_.count(parameter)) {
        Debug::log("animator " + gameObject().path() + ": transition " + from + " -> " + to + " on " + parameter +
                   " ignored; add its states and parameter first");
        return;
    }
    // onFinish keeps its default of false, so advance tests the parameter. When several
    // transitions out of one state hold at once, the one added first wins.
    states_[static_cast<size_t>(f)].transitions.push_back(Transition{static_cast<size_t>(t), parameter, value});
}

void Animator::setBool(const std::string& name, bool value) {
    auto it = bools_.find(name);
    if (it == bools_.end()) {
        Debug::log("animator " + gameObject().path() + " has no parameter " + name + "; not set");
        return;
    }
    it->second = value;
}

bool Animator::getBool(const std::string& name) const {
    auto it = bools_.find(name);
    if (it == bools_.end()) {
        Debug::log("animator " + gameObject().path() + " has no parameter " + name + "; reading false");
        return false;
    }
    return it->second;
}

void Animator::play(const std::string& state) {
    const int i = stateIndex(state);
    if (i < 0) {
        Debug::log("animator " + gameObject().path() + " has no state " + state + " to play");
        return;
    }
    enter(static_cast<size_t>(i));
}

const std::string& Animator::currentState() const { return states_.empty() ? kNoState : states_[current_].name; }

void Animator::setSpeed(float speed) {
    if (!std::isfinite(speed) || speed < 0) {
        Debug::log("animator " + gameObject().path() + ": speed " + std::to_string(speed) + " ignored");
        return;
    }
    speed_ = speed;
}

void Animator::addEventHandler(const std::string& event, std::function<void()> handler) {
    if (!handler) {
        Debug::log("animator " + gameObject().path() + ": empty handler for " + event + " not added");
        return;
    }
    handlers_[event].push_back(std::move(handler));
}

void Animator::removeEventHandlers(const std::string& event) { handlers_.erase(event); }

void Animator::onEnable() {
    // Without a system nothing happens here; the AnimationSystem constructor picks up the
    // animators that are already live when it is made.
    if (auto* s = gameObject().scene().engine().findSystem<AnimationSystem>()) s->animators_.add(*this);
}

void Animator::onDisable() {
    if (auto* s = gameObject().scene().engine().findSystem<AnimationSystem>()) s->animators_.remove(*this);
}

void Animator::start() {
    if (!AnimationSystem::find())
        Debug::log("no animation system installed; animator " + gameObject().path() + " will not run");
}

int Animator::stateIndex(const std::string& name) const {
    for (size_t i = 0; i < states_.size(); ++i)
        if (states_[i].name == name) return static_cast<int>(i);
    return -1;
}

// Restarts the clip clock, also when the state is the current one. The skeleton's pose does not
// jump here: it stays as last shown until a later step marks it stale.
void Animator::enter(size_t state) {
    // The pose up to now belongs to the state being left.
    updatePose();
    // updatePose samples with current_ and time_, so neither may change before it has run.
    current_ = state;
    time_ = 0;
    finished_ = false;
    // Targets are looked up on the first step in the state: children made
    // after the state was entered (by the same builder) are found.
    bound_ = false;
    // fire compares this count rather than the state's index, so entering the same state again
    // also cuts off the events still due.
    ++epoch_;
    // The fade starts from whatever was showing, a half-finished fade included.
    if (skeleton_ && crossfade_ > 0 && pose_.size() == skeleton_->size()) {
        fadeFrom_ = pose_;
        fadeElapsed_ = 0;
    } else {
        fadeFrom_.clear();
    }
}

void Animator::updatePose() const {
    if (!poseStale_) return;
    poseStale_ = false;
    // The index is valid here: poseStale_ is set only during a step, and advance returns early
    // when there are no states.
    const std::shared_ptr<const SkeletalClip>& clip = states_[current_].skeletal;
    if (!skeleton_ || !clip) return;
    clip->sample(*skeleton_, static_cast<float>(time_), sampled_);
    // The blend factor grows from 0 to 1 over the fade: 0.05 s into a 0.2 s crossfade gives 0.25.
    // Once the fade is over, fadeFrom_ is emptied and the swap takes the sampled pose without
    // copying it.
    if (!fadeFrom_.empty() && fadeElapsed_ < crossfade_) {
        blendPoses(fadeFrom_, sampled_, static_cast<float>(fadeElapsed_ / crossfade_), pose_);
    } else {
        fadeFrom_.clear();
        pose_.swap(sampled_);
    }
    bonesStale_ = true;
}

// Resolves each track's path once per state entry, so steps need no lookups by path. A child added
// after the binding is not found until a state is entered again.
void Animator::bindTargets() {
    bound_ = true;
    targets_.clear();
    const State& s = states_[current_];
    if (!s.clip) return;
    for (const AnimationClip::Track& track : s.clip->tracks()) {
        Transform* t = track.path.empty() ? &transform() : transform().find(track.path);
        if (!t) {
            const std::string line = "animator " + gameObject().path() + ": clip " + s.clip->name() +
                                     " animates a missing child " + track.path;
            if (reported_.insert(line).second) Debug::log(line);
        }
        // A missing target still takes a slot, as null, so that targets_[i] belongs to tracks[i]
        // in applyPose.
        targets_.emplace_back(t ? &t->gameObject() : nullptr);
    }
}

void Animator::applyPose() {
    if (!bound_) bindTargets();
    const State& s = states_[current_];
    if (!s.clip) return;
    const auto& tracks = s.clip->tracks();
    const float at = static_cast<float>(time_);
    // Both sizes are checked because a clip may have gained tracks since the binding; those have
    // no target yet.
    for (size_t i = 0; i < tracks.size() && i < targets_.size(); ++i) {
        GameObject* o = targets_[i].get();
        if (!o) continue;
        const Vec3 v = AnimationClip::sample(tracks[i], at);
        switch (tracks[i].property) {
            case AnimationClip::Property::Position: o->transform().setLocalPosition(v); break;
            case AnimationClip::Property::Rotation: o->transform().setLocalEulerAngles(v); break;
            case AnimationClip::Property::Scale: o->transform().setLocalScale(v); break;
        }
    }
}

// Appends the handler names of events in [from, to), or [from, to] with includeEnd. The open end
// keeps an event on a step boundary from firing twice: with steps 0.2 to 0.25 and 0.25 to 0.3, an
// event at 0.25 is due only in the second.
void Animator::collectEvents(const AnimationClip& clip, double from, double to, bool includeEnd,
                             std::vector<std::string>& due) const {
    for (const AnimationClip::Event& e : clip.events()) {
        const double t = e.time;
        if (t >= from && (t < to || (includeEnd && t <= to))) due.push_back(e.handler);
    }
}

void Animator::advance(double dt) {
    // Written as a negation so that a dt that is not a number is turned away along with zero and
    // negative ones.
    if (states_.empty() || !(dt > 0)) return;

    // Transitions are tested before the clock moves, so a clip that ends in this step leaves by
    // its exit transition in the next one. Indexing bools_ adds no entry, because addTransition
    // accepts only known parameters and none are removed.
    for (const Transition& t : states_[current_].transitions)
        if (t.onFinish ? finished_ : bools_[t.parameter] == t.value) {
            enter(t.to);
            break;
        }

    // Held by value: a handler may add states while this step runs.
    const std::shared_ptr<const AnimationClip> clip = states_[current_].clip;
    const std::shared_ptr<const SkeletalClip> skeletal = states_[current_].skeletal;
    const double step = dt * speed_;
    // At speed 0 the step stops here, after the transitions: the state can still change while the
    // clock stands still.
    if (!(step > 0)) return;
    if (!clip) {
        if (skeletal) advanceSkeletal(*skeletal, step);
        return;
    }

    // Passes of the clip run [0, length]: an event at either end fires once per
    // pass; within a step, events from `time_` up to (not including) the new time.
    std::vector<std::string> due;
    const double length = clip->length();
    if (finished_) {
        // A clip that does not loop holds its last pose.
    } else if (length <= 0) {
        // With no length there is no pass to run, so the events, all at 0, fire once per state
        // entry.
        collectEvents(*clip, 0, 0, true, due);
        finished_ = true;
    } else if (!clip->loop()) {
        const double to = time_ + step;
        if (to >= length) {
            collectEvents(*clip, time_, length, true, due);
            time_ = length;
            finished_ = true;
        } else {
            collectEvents(*clip, time_, to, false, due);
            time_ = to;
        }
    } else {
        // For example, length 0.5, time_ 0.4 and a step of 1.25 give 1.65. The current pass yields
        // events in [0.4, 0.5] and leaves 1.15, two full passes leave 0.15, and the last call
        // collects [0, 0.15). Landing exactly on the length leaves 0, so an event at 0 waits for
        // the next step.
        double to = time_ + step;
        if (to < length) {
            collectEvents(*clip, time_, to, false, due);
            time_ = to;
        } else {
            collectEvents(*clip, time_, length, true, due);
            to -= length;
            int passes = 0;
            for (; to >= length && passes < kMaxPassesPerStep; ++passes) {
                collectEvents(*clip, 0, length, true, due);
                to -= length;
            }
            if (to >= length) {
                const std::string line = "animator " + gameObject().path() + ": clip " + clip->name() +
                                         " is too short for its speed; passes were skipped";
                if (reported_.insert(line).second) Debug::log(line);
                // The remaining whole passes are dropped with their events, while the position
                // within the pass is kept.
                to = std::fmod(to, length);
            }
            collectEvents(*clip, 0, to, false, due);
            time_ = to;
        }
    }
    applyPose();
    // Comes last: handlers find the objects already posed, and one of them may destroy this
    // animator, so no member is touched afterwards. The list is a local of this call and survives
    // that.
    fire(due);
}

void Animator::advanceSkeletal(const SkeletalClip& clip, double step) {
    const double length = clip.length();
    if (finished_) {
        // A clip that does not loop holds its last pose.
    } else if (length <= 0) {
        finished_ = !clip.loop();
    } else if (clip.loop()) {
        // Skeletal clips collect no events here, so one fmod wraps any number of passes: length 2,
        // time_ 1.5 and a step of 5 give 0.5.
        time_ = std::fmod(time_ + step, length);
    } else if (time_ + step >= length) {
        time_ = length;
        finished_ = true;
    } else {
        time_ += step;
    }
    if (skeleton_) {
        // The fade runs on the scaled step, so at speed 2 a 0.2 s crossfade takes 0.1 s of game
        // time.
        fadeElapsed_ += step;
        poseStale_ = true;
    }
}

void Animator::fire(const std::vector<std::string>& due) {
    const uint64_t epoch = epoch_;
    const Handle<Animator> self(this);
    for (const std::string& name : due) {
        auto it = handlers_.find(name);
        if (it == handlers_.end()) {
            const std::string line = "animator " + gameObject().path() + " has no handler for event " + name;
            if (reported_.insert(line).second) Debug::log(line);
            continue;
        }
        // A copy: a handler may add or remove handlers while it runs.
        const std::vector<std::function<void()>> handlers = it->second;
        for (const auto& h : handlers) {
            try {
                h();
            } catch (const std::exception& e) {
                Debug::logError("animator " + gameObject().path() + ": handler for " + name + " threw: " + e.what());
            } catch (...) {
                Debug::logError("animator " + gameObject().path() + ": handler for " + name + " threw");
            }
            // The rest of this pass belongs to a state that is no longer playing.
            if (!self || epoch_ != epoch || !isActiveAndEnabled()) return;
        }
    }
}

}  // namespace engine
