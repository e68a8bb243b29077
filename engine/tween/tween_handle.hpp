// Refers to one tween or sequence owned by the TweenManager. A handle is only an
// id: copy it freely. Once the tween has been killed (or finished and
// auto-killed, or its target destroyed) every operation on the handle does
// nothing and every query answers "not active".
#pragma once

#include <cstdint>
#include <functional>

#include "engine/tween/ease.hpp"

namespace engine {

enum class LoopType {
    Restart,  // each loop starts again from the start value
    Yoyo,     // odd loops play backwards, towards the start value
};

class TweenHandle {
public:
    // A handle to nothing.
    TweenHandle() = default;

    // Configuration; each returns the handle so calls chain.
    TweenHandle setEase(Ease ease) const;
    // Game seconds to wait before starting. Only before the tween has started.
    TweenHandle setDelay(float seconds) const;
    // count loops in all (1 = play once), -1 loops forever. onComplete runs once,
    // after the last loop, and never for endless loops.
    TweenHandle setLoops(int count, LoopType type = LoopType::Restart) const;
    // On by default: the tween is killed when it completes. Off, it stays at its
    // end, not playing, so it can be rewound or restarted (and a sequence extended).
    TweenHandle setAutoKill(bool autoKill) const;
    // When playback leaves the start: the first time, and again after each
    // rewind or restart (not per loop). A step of a sequence: each time the
    // sequence's timeline reaches it going forwards.
    TweenHandle onStart(std::function<void()> fn) const;
    TweenHandle onComplete(std::function<void()> fn) const;
    // After every stage in which the tween moved (a step: whenever its sequence moves it).
    TweenHandle onUpdate(std::function<void()> fn) const;

    // Stops the tween for good. With complete, it first jumps to its end and runs
    // onComplete (a sequence also runs the timeline callbacks it had still to reach).
    void kill(bool complete = false) const;
    // Jumps to the end and runs onComplete; an endless loop finishes its current loop.
    void complete() const;
    // Back to the start values, applied at once, and paused. Nothing runs.
    void rewind() const;
    // rewind() then play(): plays again from the start, delay included.
    void restart() const;
    void pause() const;
    // Resumes a paused tween; a completed one stays at its end (use restart).
    void play() const;

    // Active: not killed. Playing: active, not paused and not yet completed
    // (a step of a sequence: while its sequence is playing).
    bool isActive() const;
    bool isPlaying() const;
    // One loop, in seconds (a sequence: the length of its timeline).
    float duration() const;
    // Seconds played so far: delay and earlier loops included.
    float elapsed() const;

    bool operator==(const TweenHandle&) const = default;

protected:
    friend class TweenManager;
    friend class Sequence;
    explicit TweenHandle(uint64_t id) : id_(id) {}
    uint64_t id_ = 0;
};

}  // namespace engine
