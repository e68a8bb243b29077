#include "engine/core/routine_scheduler.hpp"

#include <algorithm>

#include "engine/core/component.hpp"
#include "engine/core/debug.hpp"
#include "engine/core/engine.hpp"

namespace engine {

void Routine::promise_type::unhandled_exception() {
    try {
        throw;
    } catch (const std::exception& e) {
        Debug::logError(std::string("routine ended by an exception: ") + e.what());
    } catch (...) {
        Debug::logError("routine ended by an unknown exception");
    }
}

bool WaitAwaitable::await_suspend(Routine::Handle h) const {
    TimeState& t = Engine::current().timeState();
    WaitCondition& w = h.promise().wait;
    const bool timed = clock == WaitClock::GameTime || clock == WaitClock::RealTime;
    // !(> 0) so that a NaN, which no clock ever reaches, ends at once too.
    if (timed && !(seconds > 0)) {
        if (++w.immediate <= kMaxImmediateWaits) return false;
        if (!w.warnedImmediate) {
            w.warnedImmediate = true;
            Debug::log("a routine waited no time " + std::to_string(kMaxImmediateWaits) +
                       " times in a row; it goes on next frame, and so every frame it keeps doing it");
        }
        w.clock = WaitClock::NextFrame;
        w.until = 0;
        w.afterFrame = t.frameCount;
        w.immediate = 0;
        return true;
    }
    w.clock = clock;
    switch (clock) {
        case WaitClock::GameTime: w.until = t.time + seconds; break;
        case WaitClock::RealTime: w.until = t.realtime + seconds; break;
        default: w.until = 0; break;
    }
    w.afterFrame = t.frameCount;
    w.immediate = 0;
    return true;
}

RoutineHandle RoutineScheduler::start(Component& owner, Routine routine) {
    Routine::Handle h = routine.release();
    if (!h) return {};
    const uint64_t id = nextId_++;
    entries_.push_back({id, &owner, Handle<Component>(owner), h});
    running_.push_back(h);
    ++resuming_;
    h.resume();
    --resuming_;
    running_.pop_back();
    // Find it again: the first slice may have started other routines.
    for (auto& e : entries_)
        if (e.id == id && e.coroutine && (e.coroutine.done() || e.stopRequested)) finish(e);
    if (!resuming_) compact();
    return {id};
}

void RoutineScheduler::finish(Entry& e) {
    if (!e.coroutine) return;
    if (std::find(running_.begin(), running_.end(), e.coroutine) != running_.end()) {
        // Never destroy a frame that is executing: it ends at its next suspension.
        e.stopRequested = true;
        return;
    }
    // Clear first: destroying the frame may run destructors that stop routines.
    Routine::Handle h = std::exchange(e.coroutine, {});
    h.destroy();
}

void RoutineScheduler::stop(RoutineHandle rh) {
    for (auto& e : entries_)
        if (e.id == rh.id) finish(e);
    if (!resuming_) compact();
}

void RoutineScheduler::stopAllOf(const Component& owner) {
    bool any = false;
    for (auto& e : entries_)
        if (e.ownerPtr == &owner && e.coroutine) {
            finish(e);
            any = true;
        }
    if (any && !resuming_) compact();
}

void RoutineScheduler::stopAll() {
    for (auto& e : entries_) finish(e);
    if (!resuming_) compact();
}

bool RoutineScheduler::isRunning(RoutineHandle rh) const {
    return std::any_of(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.id == rh.id && e.coroutine; });
}

size_t RoutineScheduler::count() const {
    return static_cast<size_t>(std::count_if(entries_.begin(), entries_.end(), [](const Entry& e) { return bool(e.coroutine); }));
}

void RoutineScheduler::compact() {
    std::erase_if(entries_, [](const Entry& e) { return !e.coroutine; });
}

void RoutineScheduler::resumeDue(double gameTime, double realTime, int64_t frame) {
    // Waits end within a microsecond of their time, so 2 s at 60 frames a second is 120 frames.
    constexpr double kEpsilon = 1e-6;
    ++resuming_;
    // Routines started during this stage already ran their first slice: skip them.
    const size_t n = entries_.size();
    for (size_t i = 0; i < n; ++i) {
        Entry& e = entries_[i];
        if (!e.coroutine) continue;
        Component* owner = e.owner.get();
        if (!owner || !owner->gameObject().activeInHierarchy()) {
            finish(entries_[i]);
            continue;
        }
        const WaitCondition& w = e.coroutine.promise().wait;
        bool due = false;
        switch (w.clock) {
            case WaitClock::GameTime: due = gameTime + kEpsilon >= w.until; break;
            case WaitClock::RealTime: due = realTime + kEpsilon >= w.until; break;
            case WaitClock::NextFrame: due = frame > w.afterFrame; break;
            case WaitClock::None: due = true; break;
        }
        if (!due) continue;
        Routine::Handle h = e.coroutine;
        running_.push_back(h);
        h.resume();
        running_.pop_back();
        // entries_ may have grown during the resume: index again.
        Entry& after = entries_[i];
        if (after.coroutine && (after.coroutine.done() || after.stopRequested)) finish(after);
    }
    --resuming_;
    compact();
}

}  // namespace engine
