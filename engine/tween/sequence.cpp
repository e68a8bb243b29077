/*
 * Turns each building call on a sequence into a StepOp and hands it to the TweenManager, which
 * keeps the timeline. A Sequence carries just an id, so the methods can be const and the copies
 * they return all edit the same timeline. The order of calls matters, because append and join
 * place a step by what was added before it.
 */
#include "engine/tween/sequence.hpp"

#include <utility>

#include "engine/core/debug.hpp"
#include "engine/tween/tween_manager.hpp"
#include "engine/tween/tween_node.hpp"

namespace engine {

using tween_detail::Node;
using tween_detail::StepOp;

Sequence Sequence::create() {
    if (!Engine::hasCurrent()) {
        Debug::log("tween: no engine is running; no sequence made");
        return {};
    }
    return TweenManager::current().makeSequence();
}

// A step of another sequence cannot be built on: its length is already part of
// that sequence's timeline.
Sequence Sequence::addStep(StepOp op) const {
    TweenManager* m = TweenManager::find();
    Node* n = m ? m->live(id_) : nullptr;
    // controllable is false for a null node, so m is not null whenever it is used here.
    if (TweenManager::controllable(n, "adding to a sequence")) m->addStep(*n, std::move(op));
    return *this;
}

Sequence Sequence::append(TweenHandle tween) const { return addStep({StepOp::Kind::Append, 0, tween.id_, {}}); }

// Join reuses the last start time and not the end: after append of 0.6 s, a joined 0.4 s tween
// starts at 0 and the next append still starts at 0.6.
Sequence Sequence::join(TweenHandle tween) const { return addStep({StepOp::Kind::Join, 0, tween.id_, {}}); }

Sequence Sequence::insert(float atSeconds, TweenHandle tween) const {
    return addStep({StepOp::Kind::Insert, tween_detail::sanitizeSeconds(atSeconds, "an insert time"), tween.id_, {}});
}

// An interval only lengthens the timeline and moves the join point. On a 0.6 s timeline, 0.2 s
// makes it 0.8 s long, and a join right after starts at 0.6.
Sequence Sequence::appendInterval(float seconds) const {
    return addStep({StepOp::Kind::Interval, tween_detail::sanitizeSeconds(seconds, "an interval"), 0, {}});
}

Sequence Sequence::prependInterval(float seconds) const {
    return addStep({StepOp::Kind::Prepend, tween_detail::sanitizeSeconds(seconds, "an interval"), 0, {}});
}

Sequence Sequence::appendCallback(std::function<void()> fn) const {
    return addStep({StepOp::Kind::Callback, 0, 0, std::move(fn)});
}

Sequence Sequence::insertCallback(float atSeconds, std::function<void()> fn) const {
    return addStep(
        {StepOp::Kind::InsertCallback, tween_detail::sanitizeSeconds(atSeconds, "an insert time"), 0, std::move(fn)});
}

// These setters hide the ones in TweenHandle, so the qualified call is needed: without it the
// method would call itself.
Sequence Sequence::setEase(Ease ease) const {
    TweenHandle::setEase(ease);
    return *this;
}

Sequence Sequence::setDelay(float seconds) const {
    TweenHandle::setDelay(seconds);
    return *this;
}

Sequence Sequence::setLoops(int count, LoopType type) const {
    TweenHandle::setLoops(count, type);
    return *this;
}

Sequence Sequence::setAutoKill(bool autoKill) const {
    TweenHandle::setAutoKill(autoKill);
    return *this;
}

Sequence Sequence::onStart(std::function<void()> fn) const {
    TweenHandle::onStart(std::move(fn));
    return *this;
}

Sequence Sequence::onComplete(std::function<void()> fn) const {
    TweenHandle::onComplete(std::move(fn));
    return *this;
}

Sequence Sequence::onUpdate(std::function<void()> fn) const {
    TweenHandle::onUpdate(std::move(fn));
    return *this;
}

}  // namespace engine
