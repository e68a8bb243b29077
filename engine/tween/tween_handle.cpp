/*
 * Carries out the calls made on a handle by looking up its id in the TweenManager each time, so a
 * dead id finds no node and the call does nothing. Plain settings are written straight into the
 * node and take effect when the manager next reads them, while kill, complete and rewind go
 * through the manager because they move the playhead. Calls that would disturb a sequence's timing
 * first pass controllable, which turns steps away.
 */
#include "engine/tween/tween_handle.hpp"

#include <string>
#include <utility>

#include "engine/core/debug.hpp"
#include "engine/tween/tween_manager.hpp"
#include "engine/tween/tween_node.hpp"

namespace engine {

using tween_detail::Node;

TweenHandle TweenHandle::setEase(Ease ease) const {
    // Allowed on a step too, since it changes the value's path and not its timing. The ease is
    // read at every move, so a change during play can make the value jump.
    if (Node* n = TweenManager::nodeOf(id_)) n->ease = ease;
    return *this;
}

TweenHandle TweenHandle::setDelay(float seconds) const {
    Node* n = TweenManager::nodeOf(id_);
    if (!TweenManager::controllable(n, "setDelay")) return *this;
    // A full rewind clears started, so the delay can be changed again after it.
    if (n->started) {
        Debug::log("tween: setDelay ignored on a tween that has already started");
        return *this;
    }
    n->delay = tween_detail::sanitizeSeconds(seconds, "a delay");
    return *this;
}

TweenHandle TweenHandle::setLoops(int count, LoopType type) const {
    Node* n = TweenManager::nodeOf(id_);
    if (!TweenManager::controllable(n, "setLoops")) return *this;
    if (count < -1) {
        Debug::log("tween: " + std::to_string(count) + " loops makes no sense; playing once");
        count = 1;
    }
    // Together with the test above: -1 stays endless, 0 quietly becomes 1, and -5 becomes 1 with a
    // log line.
    n->loops = count == 0 ? 1 : count;
    n->loopType = type;
    return *this;
}

TweenHandle TweenHandle::setAutoKill(bool autoKill) const {
    Node* n = TweenManager::nodeOf(id_);
    // Read at the moment of completion, so turning it on for a tween already resting at its end
    // does not kill it.
    if (TweenManager::controllable(n, "setAutoKill")) n->autoKill = autoKill;
    return *this;
}

TweenHandle TweenHandle::onStart(std::function<void()> fn) const {
    // There is one slot per event: a second call replaces the first callback, and an empty
    // function removes it.
    if (Node* n = TweenManager::nodeOf(id_)) n->onStart = std::move(fn);
    return *this;
}

TweenHandle TweenHandle::onComplete(std::function<void()> fn) const {
    if (Node* n = TweenManager::nodeOf(id_)) n->onComplete = std::move(fn);
    return *this;
}

TweenHandle TweenHandle::onUpdate(std::function<void()> fn) const {
    if (Node* n = TweenManager::nodeOf(id_)) n->onUpdate = std::move(fn);
    return *this;
}

void TweenHandle::kill(bool complete) const {
    // Allowed on a step too: the sequence goes on without it.
    TweenManager* m = TweenManager::find();
    if (Node* n = m ? m->live(id_) : nullptr) m->kill(*n, complete);
}

void TweenHandle::complete() const {
    TweenManager* m = TweenManager::find();
    Node* n = m ? m->live(id_) : nullptr;
    if (TweenManager::controllable(n, "complete")) m->completeNode(*n);
}

void TweenHandle::rewind() const {
    TweenManager* m = TweenManager::find();
    Node* n = m ? m->live(id_) : nullptr;
    if (TweenManager::controllable(n, "rewind")) m->rewind(*n);
}

void TweenHandle::restart() const {
    TweenManager* m = TweenManager::find();
    Node* n = m ? m->live(id_) : nullptr;
    if (!TweenManager::controllable(n, "restart")) return;
    m->rewind(*n);
    // rewind runs the tween's setter, which may kill the tween, so the id is looked up again
    // before n is touched. The flag is cleared last because rewind sets it.
    if (m->live(id_)) n->paused = false;
}

void TweenHandle::pause() const {
    Node* n = TweenManager::nodeOf(id_);
    if (TweenManager::controllable(n, "pause")) n->paused = true;
}

void TweenHandle::play() const {
    Node* n = TweenManager::nodeOf(id_);
    if (TweenManager::controllable(n, "play")) n->paused = false;
}

bool TweenHandle::isActive() const { return TweenManager::nodeOf(id_) != nullptr; }

bool TweenHandle::isPlaying() const {
    Node* n = TweenManager::nodeOf(id_);
    if (!n) return false;
    // A step plays when its sequence does.
    while (n->parent) n = n->parent;
    return !n->killed && !n->paused && !n->completed;
}

float TweenHandle::duration() const {
    Node* n = TweenManager::nodeOf(id_);
    return n ? static_cast<float>(n->duration) : 0.0f;
}

float TweenHandle::elapsed() const {
    Node* n = TweenManager::nodeOf(id_);
    // With a delay of 0.5, loops of 1 s and the playhead 0.25 into the third (loop = 2), this is
    // 0.5 + 2 + 0.25 = 2.75. The sum stays in double until the end to limit rounding over many
    // loops.
    return n ? static_cast<float>(n->delayDone + static_cast<double>(n->loop) * n->duration + n->local) : 0.0f;
}

}  // namespace engine
