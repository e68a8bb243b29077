// A timeline of tweens, intervals and callbacks that plays as one tween.
//
//   auto door = engine::Sequence::create();
//   door.append(tweenLocalRotate(hinge, {0, 95, 0}, 0.6f))   // then...
//       .join(tweenValue<float>(...creak volume...))           // ...together with it
//       .appendInterval(0.2f)
//       .appendCallback([] { playSlam(); });
//
// A tween put into a sequence is controlled by the sequence: it never plays on
// its own, and of its handle only kill, setEase and the callbacks still work.
// Each step captures its start value when the timeline first reaches it, so a
// step continues from wherever the steps before it left the value.
//
// Like a tween, a sequence starts at the next tween stage after create(), so
// build it in the same frame. It is killed when it completes unless
// setAutoKill(false). Steps added while it plays extend it and play after the
// earlier ones; adding to one that completed but was kept alive resumes it
// at once, into the new steps. Steps added from the sequence's own callbacks
// take effect when the current stage is done with it. Adding to a dead
// sequence does nothing (the tween then plays on its own).
//
// Its ease warps the whole timeline; it is Linear unless set, so steps and
// callbacks happen at the times they were placed at.
#pragma once

#include <functional>

#include "engine/tween/tween_handle.hpp"

namespace engine {

namespace tween_detail {
struct StepOp;
}  // namespace tween_detail

class Sequence : public TweenHandle {
public:
    // A handle to nothing.
    Sequence() = default;
    // An empty sequence on the current engine's TweenManager (made if missing).
    static Sequence create();

    // After everything added so far.
    Sequence append(TweenHandle tween) const;
    // At the same start time as the step added last (a tween, an interval or a callback).
    Sequence join(TweenHandle tween) const;
    Sequence insert(float atSeconds, TweenHandle tween) const;
    Sequence appendInterval(float seconds) const;
    // Moves everything added so far later by `seconds`.
    Sequence prependInterval(float seconds) const;
    // Runs when the timeline reaches this point: once per loop, in timeline order
    // with the steps' own callbacks, even when one frame skips past several steps.
    Sequence appendCallback(std::function<void()> fn) const;
    Sequence insertCallback(float atSeconds, std::function<void()> fn) const;

    // The configuration of TweenHandle, returning the sequence so calls chain.
    Sequence setEase(Ease ease) const;
    Sequence setDelay(float seconds) const;
    Sequence setLoops(int count, LoopType type = LoopType::Restart) const;
    Sequence setAutoKill(bool autoKill) const;
    Sequence onStart(std::function<void()> fn) const;
    Sequence onComplete(std::function<void()> fn) const;
    Sequence onUpdate(std::function<void()> fn) const;

private:
    friend class TweenManager;
    explicit Sequence(uint64_t id) : TweenHandle(id) {}
    Sequence addStep(tween_detail::StepOp op) const;
};

}  // namespace engine
