// Inside the tween facility only: the record of one tween or sequence that a
// TweenHandle names, and the steps of a sequence's timeline.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/game_object.hpp"
#include "engine/tween/tween_manager.hpp"

namespace engine::tween_detail {

// Negative and non-finite times become 0, with one debug line naming `what`.
double sanitizeSeconds(float seconds, const char* what);

struct Step {
    double at = 0;
    double length = 0;   // a child's full length, fixed once it is in the timeline
    uint64_t child = 0;  // 0: a callback
    std::function<void()> callback;
    bool firedThisLoop = false;
};

// A change to a sequence's timeline. While the sequence is being advanced these
// wait until it is done, so the walk over its steps never sees them shift.
struct StepOp {
    enum class Kind { Append, Join, Insert, Interval, Prepend, Callback, InsertCallback };
    Kind kind = Kind::Append;
    double seconds = 0;
    uint64_t child = 0;
    std::function<void()> callback;
};

struct Node {
    uint64_t id = 0;
    bool isSequence = false;
    Node* parent = nullptr;  // the sequence that controls it

    Ease ease = kDefaultEase;
    double duration = 0;  // one loop; for a sequence, the length of its timeline
    double delay = 0;
    int loops = 1;  // -1: endless
    LoopType loopType = LoopType::Restart;
    bool autoKill = true;
    std::function<void()> onStart;
    std::function<void()> onComplete;
    std::function<void()> onUpdate;

    Handle<GameObject> target;
    bool bound = false;
    std::unique_ptr<TweenTrack> track;

    std::vector<Step> steps;  // ordered by time, ties in the order they were added
    double lastStepAt = 0;    // where join puts the next step
    std::vector<StepOp> deferred;

    // The playhead: delay played, then whole loops, then seconds into this loop.
    // Kept in loops rather than one number so a sequence that grows keeps its place.
    double delayDone = 0;
    int64_t loop = 0;
    double local = 0;

    bool killed = false;
    bool paused = false;
    bool completed = false;
    bool started = false;   // left the start in this pass; cleared when moved back to it
    bool captured = false;  // the start value has been read (once per tween)
    bool stepped = false;   // has played on its own, so it can no longer join a sequence
    bool reportedEndless = false;
    uint64_t epoch = 0;  // bumped by every move, so a move can tell a callback took over
    int busy = 0;        // nesting of moves of this sequence in progress
};

}  // namespace engine::tween_detail
