// Counts the heap allocations the thread that made a counter makes while it
// is alive, so a test can say that a stretch of frames allocates nothing (the
// store's writer and other threads of their own are not the frame). The
// test program's malloc family and operator new count (Bullet's memory comes
// from the engine's pool, which asks malloc); nothing else changes.
#pragma once

#include <cstdint>

namespace testing_support {

class AllocationCounter {
public:
    AllocationCounter();
    ~AllocationCounter();
    AllocationCounter(const AllocationCounter&) = delete;
    AllocationCounter& operator=(const AllocationCounter&) = delete;

    // Allocations made on this thread since the counter was made.
    uint64_t count() const;
    // Of those, the ones that went through SQLite's allocator.
    uint64_t sqliteCount() const;

private:
    uint64_t start_, sqliteStart_;
};

}  // namespace testing_support
