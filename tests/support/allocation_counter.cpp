/*
 * Replaces the program's global operator new and delete so heap allocations can be tallied. The
 * new forms lead to allocate, which adds to a shared tally only while at least one
 * AllocationCounter is alive. A counter reports how far the tally has grown since its own start;
 * the tally is never reset, so counters may overlap.
 */
#include "tests/support/allocation_counter.hpp"

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>
#ifdef GRISK_ALLOC_TRACE
#include <execinfo.h>
#include <unistd.h>
#endif

namespace {
std::atomic<uint64_t> allocations{0};
std::atomic<int> counting{0};

void* allocate(std::size_t size, std::size_t align) {
    if (counting.load(std::memory_order_relaxed) > 0) {
        allocations.fetch_add(1, std::memory_order_relaxed);
#ifdef GRISK_ALLOC_TRACE
        // backtrace can itself allocate and re-enter this function; the per-thread flag stops
        // endless recursion, though such allocations are still counted.
        static thread_local bool inTrace = false;
        if (!inTrace) {
            inTrace = true;
            void* frames[24];
            const int n = backtrace(frames, 24);
            backtrace_symbols_fd(frames, n, 2);
            write(2, "--\n", 3);
            inTrace = false;
        }
#endif
    }
    // malloc(0) may return null, which would be taken below for running out of memory.
    if (size == 0) size = 1;
    // aligned_alloc wants a multiple of the alignment, so 100 bytes at 64 become 128; the plain
    // forms pass 0 and take malloc.
    void* p = align > alignof(std::max_align_t) ? std::aligned_alloc(align, (size + align - 1) / align * align)
                                                 : std::malloc(size);
    if (!p) throw std::bad_alloc();
    return p;
}
}  // namespace

void* operator new(std::size_t size) { return allocate(size, 0); }
void* operator new[](std::size_t size) { return allocate(size, 0); }
void* operator new(std::size_t size, std::align_val_t a) { return allocate(size, static_cast<std::size_t>(a)); }
void* operator new[](std::size_t size, std::align_val_t a) { return allocate(size, static_cast<std::size_t>(a)); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return allocate(size, 0);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t& t) noexcept { return operator new(size, t); }
// free accepts blocks from malloc and aligned_alloc alike, so no delete form needs the size or
// alignment.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }

namespace testing_support {

AllocationCounter::AllocationCounter() : start_(allocations.load()) { counting.fetch_add(1); }
AllocationCounter::~AllocationCounter() { counting.fetch_sub(1); }
uint64_t AllocationCounter::count() const { return allocations.load() - start_; }

}  // namespace testing_support
