// Counts the heap allocations the test program makes while a counter is
// alive, so a test can say that a stretch of frames allocates nothing. The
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

    // Allocations made on any thread since the counter was made.
    uint64_t count() const;
    // Of those, the ones that went through SQLite's allocator.
    uint64_t sqliteCount() const;

private:
    uint64_t start_, sqliteStart_;
};

}  // namespace testing_support
