/*
 * Carries routines from their first slice to the destruction of their frames. start runs the first
 * slice; resumeDue runs the later ones, checking the condition that await_suspend left in the
 * promise. finish destroys a held frame, but puts this off while the routine is listed in
 * running_. While a slice runs, start and the stop methods leave ended entries in place, so the
 * index resumeDue walks by stays valid. Frame memory goes round through FrameShelf.
 */
#include "engine/core/routine_scheduler.hpp"

#include <algorithm>

#include "engine/core/component.hpp"
#include "engine/core/debug.hpp"
#include "engine/core/engine.hpp"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#endif

namespace engine {

namespace {
#if defined(__SANITIZE_ADDRESS__)
void poison(void* p, size_t n) { ASAN_POISON_MEMORY_REGION(p, n); }
void unpoison(void* p, size_t n) { ASAN_UNPOISON_MEMORY_REGION(p, n); }
#else
void poison(void*, size_t) {}
void unpoison(void*, size_t) {}
#endif
}  // namespace

// Rethrows to learn the exception's type, then swallows it. The coroutine goes on to its final
// suspension, so done() turns true and the scheduler destroys it like one that returned; the code
// that resumed it sees no exception.
void Routine::promise_type::unhandled_exception() {
    try {
        throw;
    } catch (const std::exception& e) {
        Debug::logError(std::string("routine ended by an exception: ") + e.what());
    } catch (...) {
        Debug::logError("routine ended by an unknown exception");
    }
}

void* Routine::promise_type::operator new(std::size_t size) {
    if (Engine::hasCurrent()) return Engine::current().routines().frames().take(size);
    return ::operator new(size);
}

void Routine::promise_type::operator delete(void* frame, std::size_t size) noexcept {
    if (Engine::hasCurrent() && Engine::current().routines().frames().keep(frame, size)) return;
    ::operator delete(frame);
}

FrameShelf::~FrameShelf() {
    for (size_t c = 0; c < kClasses; ++c)
        for (void* frame : free_[c]) {
            unpoison(frame, (c + 1) * kGrain);
            ::operator delete(frame);
        }
}

void* FrameShelf::take(std::size_t size) {
    // Class c holds blocks of (c + 1) * 64 bytes: size 64 gives class 0, size 65 gives class 1
    // with 128 bytes, and 1025 gives 16, past the last class, so it goes straight to the heap.
    const size_t c = size == 0 ? 0 : (size - 1) / kGrain;
    if (c >= kClasses) return ::operator new(size);
    std::vector<void*>& list = free_[c];
    if (list.empty()) {
        // Room for every frame of this class that may come back, taken now so
        // keeping one never needs the heap.
        list.reserve(kMostPerClass);
        return ::operator new((c + 1) * kGrain);
    }
    void* frame = list.back();
    list.pop_back();
    unpoison(frame, (c + 1) * kGrain);
    return frame;
}

bool FrameShelf::keep(void* frame, std::size_t size) noexcept {
    const size_t c = size == 0 ? 0 : (size - 1) / kGrain;
    if (c >= kClasses) return false;
    std::vector<void*>& list = free_[c];
    // Compares with the capacity so that push_back cannot allocate inside this noexcept function.
    // A class take has not yet served has no capacity and refuses the frame.
    if (list.size() >= list.capacity()) return false;
    // A frame used after it was freed is still caught by the sanitizer.
    poison(frame, (c + 1) * kGrain);
    list.push_back(frame);
    return true;
}

size_t FrameShelf::kept() const {
    size_t n = 0;
    for (const auto& list : free_) n += list.size();
    return n;
}

bool WaitAwaitable::await_suspend(Routine::Handle h) const {
    TimeState& t = Engine::current().timeState();
    WaitCondition& w = h.promise().wait;
    const bool timed = clock == WaitClock::GameTime || clock == WaitClock::RealTime;
    // !(> 0) so that a NaN, which no clock ever reaches, ends at once too.
    if (timed && !(seconds > 0)) {
        // The first 1000 such waits in a row run on and the 1001st suspends. A real suspension
        // sets the count back to 0, while warnedImmediate stays set for the routine's life.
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
        // Stored as a point on the clock, not a duration: wait(0.5) at time 10 gives 10.5.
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
    // Listed before the first slice runs, so that a stop made from inside it finds the entry, and
    // marked as running so that finish only notes the request.
    entries_.push_back({id, &owner, Handle<Component>(owner), h});
    running_.push_back(h);
    ++resuming_;
    h.resume();
    --resuming_;
    // Must come before finish below, which would take a routine still in running_ for an executing
    // one and put off its end again.
    running_.pop_back();
    // Find it again: the first slice may have started other routines.
    for (auto& e : entries_)
        if (e.id == id && e.coroutine && (e.coroutine.done() || e.stopRequested)) finish(e);
    if (!resuming_) compact();
    return {id};
}

// Does nothing for an entry already ended. running_ also holds the outer routines of nested
// starts: if A starts B and B stops A, A is only marked here and is destroyed after its own slice
// returns.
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

// A routine stopped from inside its own slice still counts as running until that slice returns.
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
        // Checked before the wait, so a routine whose owner is gone or inactive ends in this stage
        // even if its time has not come.
        if (!owner || !owner->gameObject().activeInHierarchy()) {
            finish(entries_[i]);
            continue;
        }
        const WaitCondition& w = e.coroutine.promise().wait;
        bool due = false;
        switch (w.clock) {
            case WaitClock::GameTime: due = gameTime + kEpsilon >= w.until; break;
            case WaitClock::RealTime: due = realTime + kEpsilon >= w.until; break;
            // A routine that suspended in frame 7 is due from frame 8, not later in frame 7.
            case WaitClock::NextFrame: due = frame > w.afterFrame; break;
            case WaitClock::None: due = true; break;
        }
        if (!due) continue;
        // Copied out because a start during the resume can reallocate entries_ and leave e
        // dangling.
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
