// Counts the heap allocations the test program makes while a counter is
// alive, so a test can say that a stretch of frames allocates nothing. The
// test program's operator new counts; nothing else changes.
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

private:
    uint64_t start_;
};

}  // namespace testing_support
