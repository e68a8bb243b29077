#include "tests/support/allocation_counter.hpp"

#include <sqlite3.h>

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <new>
#ifdef GRISK_ALLOC_TRACE
#include <execinfo.h>
#include <unistd.h>
#endif

// AddressSanitizer brings an allocator of its own that must see every call,
// so there only operator new and SQLite's allocator are counted; everywhere
// else the C allocator's entry points are this program's too, and with them
// whatever the engine's pool for Bullet asks of the heap.
#if defined(__SANITIZE_ADDRESS__)
#define GRISK_COUNT_MALLOC 0
#else
#define GRISK_COUNT_MALLOC 1
#endif

#if GRISK_COUNT_MALLOC
// glibc's own allocator under its second names, for the entry points below.
extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t n, std::size_t size);
void* __libc_realloc(void* p, std::size_t size);
void* __libc_memalign(std::size_t align, std::size_t size);
void __libc_free(void* p);
}
#endif

namespace {
std::atomic<uint64_t> allocations{0};
// Of those, the ones asked of SQLite's allocator.
std::atomic<uint64_t> sqliteAllocations{0};
// Counters alive on this thread: only the thread under test is counted, not
// the store's writer or the log, whose timing is the machine's, not the frame's.
thread_local int counting = 0;

// Set while SQLite's wrapped allocator runs: its call is counted once, there.
thread_local bool insideSqlite = false;

void note() {
    if (insideSqlite || counting <= 0) return;
    allocations.fetch_add(1, std::memory_order_relaxed);
#ifdef GRISK_ALLOC_TRACE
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

// The allocator underneath, uncounted.
void* rawAllocate(std::size_t size, std::size_t align) {
#if GRISK_COUNT_MALLOC
    return align > alignof(std::max_align_t) ? __libc_memalign(align, size) : __libc_malloc(size);
#else
    return align > alignof(std::max_align_t) ? std::aligned_alloc(align, (size + align - 1) / align * align)
                                             : std::malloc(size);
#endif
}

void rawFree(void* p) {
#if GRISK_COUNT_MALLOC
    __libc_free(p);
#else
    std::free(p);
#endif
}

void* allocate(std::size_t size, std::size_t align) {
    note();
    if (size == 0) size = 1;
    void* p = rawAllocate(size, align);
    if (!p) throw std::bad_alloc();
    return p;
}

void noteIn(std::atomic<uint64_t>& source) {
    if (counting > 0) source.fetch_add(1, std::memory_order_relaxed);
}

// SQLite's own allocator, wrapped so its calls are told apart (each counted
// once, whatever it asks of malloc underneath).
sqlite3_mem_methods sqliteDefault{};
void* sqliteAllocate(int size) {
    noteIn(sqliteAllocations);
    note();
    insideSqlite = true;
    void* p = sqliteDefault.xMalloc(size);
    insideSqlite = false;
    return p;
}
void* sqliteReallocate(void* old, int size) {
    noteIn(sqliteAllocations);
    note();
    insideSqlite = true;
    void* p = sqliteDefault.xRealloc(old, size);
    insideSqlite = false;
    return p;
}
const bool sqliteCounted = [] {
    if (sqlite3_config(SQLITE_CONFIG_GETMALLOC, &sqliteDefault) != SQLITE_OK) return false;
    sqlite3_mem_methods counted = sqliteDefault;
    counted.xMalloc = sqliteAllocate;
    counted.xRealloc = sqliteReallocate;
    return sqlite3_config(SQLITE_CONFIG_MALLOC, &counted) == SQLITE_OK;
}();
}  // namespace

#if GRISK_COUNT_MALLOC
extern "C" {
void* malloc(std::size_t size) {
    note();
    return __libc_malloc(size);
}
void* calloc(std::size_t n, std::size_t size) {
    note();
    return __libc_calloc(n, size);
}
void* realloc(void* p, std::size_t size) {
    note();
    return __libc_realloc(p, size);
}
void* reallocarray(void* p, std::size_t n, std::size_t size) {
    std::size_t total = 0;
    if (__builtin_mul_overflow(n, size, &total)) {
        errno = ENOMEM;
        return nullptr;
    }
    return realloc(p, total);
}
void* memalign(std::size_t align, std::size_t size) {
    note();
    return __libc_memalign(align, size);
}
void* aligned_alloc(std::size_t align, std::size_t size) { return memalign(align, size); }
int posix_memalign(void** out, std::size_t align, std::size_t size) {
    if (align < sizeof(void*) || (align & (align - 1)) != 0) return EINVAL;
    void* p = memalign(align, size);
    if (!p) return ENOMEM;
    *out = p;
    return 0;
}
void* valloc(std::size_t size) { return memalign(4096, size); }
void* pvalloc(std::size_t size) { return memalign(4096, (size + 4095) / 4096 * 4096); }
void free(void* p) { __libc_free(p); }
}
#endif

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
void operator delete(void* p) noexcept { rawFree(p); }
void operator delete[](void* p) noexcept { rawFree(p); }
void operator delete(void* p, std::size_t) noexcept { rawFree(p); }
void operator delete[](void* p, std::size_t) noexcept { rawFree(p); }
void operator delete(void* p, std::align_val_t) noexcept { rawFree(p); }
void operator delete[](void* p, std::align_val_t) noexcept { rawFree(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { rawFree(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { rawFree(p); }

namespace testing_support {

AllocationCounter::AllocationCounter()
    : start_(allocations.load()), sqliteStart_(sqliteAllocations.load()) {
    (void)sqliteCounted;
    ++counting;
}
AllocationCounter::~AllocationCounter() { --counting; }
uint64_t AllocationCounter::count() const { return allocations.load() - start_; }
uint64_t AllocationCounter::sqliteCount() const { return sqliteAllocations.load() - sqliteStart_; }

}  // namespace testing_support
