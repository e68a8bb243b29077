// Runs the routines of the loaded scene. Owned by the engine.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/core/handle.hpp"
#include "engine/core/routine.hpp"

namespace engine {

class Component;

// Freed routine frames, kept by size for the next routines. A frame of any
// size class is an ordinary heap block, so one freed when no engine runs, or
// one the shelf has no room for, simply goes back to the heap.
class FrameShelf {
public:
    FrameShelf() = default;
    FrameShelf(const FrameShelf&) = delete;
    FrameShelf& operator=(const FrameShelf&) = delete;
    ~FrameShelf();

    void* take(std::size_t size);
    // False when the frame is not kept (too big, or its class is full): the
    // caller frees it.
    bool keep(void* frame, std::size_t size) noexcept;
    // Frames kept now, of every size.
    size_t kept() const;

private:
    // Frames are rounded up to the grain; the biggest kept is kGrain * kClasses.
    static constexpr size_t kGrain = 64;
    static constexpr size_t kClasses = 16;
    // More than a busy scene has waiting at once; the rest go back to the heap.
    static constexpr size_t kMostPerClass = 512;

    std::vector<void*> free_[kClasses];
};

class RoutineScheduler {
public:
    RoutineScheduler() = default;
    RoutineScheduler(const RoutineScheduler&) = delete;
    RoutineScheduler& operator=(const RoutineScheduler&) = delete;
    ~RoutineScheduler() { stopAll(); }

    // Runs the routine to its first suspension; keeps it if it did not finish.
    RoutineHandle start(Component& owner, Routine routine);
    void stop(RoutineHandle h);
    void stopAllOf(const Component& owner);
    void stopAll();
    bool isRunning(RoutineHandle h) const;

    // The routines stage: resumes every routine whose wait is over.
    void resumeDue(double gameTime, double realTime, int64_t frame);

    size_t count() const;

    FrameShelf& frames() { return frames_; }

private:
    struct Entry {
        uint64_t id;
        const Component* ownerPtr;
        Handle<Component> owner;
        Routine::Handle coroutine;  // null once finished or stopped
        bool stopRequested = false; // stopped from inside its own slice
    };
    void finish(Entry& e);
    void compact();

    // Declared first, so it outlives every frame the scheduler still holds.
    FrameShelf frames_;
    std::vector<Entry> entries_;
    uint64_t nextId_ = 1;
    int resuming_ = 0;
    std::vector<Routine::Handle> running_;  // routines executing now, outermost first
};

}  // namespace engine
