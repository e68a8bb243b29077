// Runs the routines of the loaded scene. Owned by the engine.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/handle.hpp"
#include "engine/core/routine.hpp"

namespace engine {

class Component;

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

    std::vector<Entry> entries_;
    uint64_t nextId_ = 1;
    int resuming_ = 0;
    std::vector<Routine::Handle> running_;  // routines executing now, outermost first
};

}  // namespace engine
