#include "engine/physics/bullet_memory.hpp"

#include <LinearMath/btAlignedAllocator.h>

#include <cstdint>
#include <cstdlib>
#include <mutex>

namespace engine::physics_detail {

#if !defined(__SANITIZE_ADDRESS__)
namespace {

// Each block starts with this, just before what Bullet gets.
struct alignas(16) Header {
    void* raw;       // what the heap returned
    uint32_t shelf;  // the size class it goes back to; kUnkept: back to the heap
};
static_assert(sizeof(Header) == 16);

constexpr size_t kGranule = 16;
constexpr size_t kLargestKept = 8192;  // larger asks (big arrays) go to the heap and back
constexpr uint32_t kShelves = kLargestKept / kGranule;
constexpr uint32_t kUnkept = UINT32_MAX;

struct Kept {
    Kept* next;
};

// Never destroyed: Bullet objects held by statics may be freed after main.
struct Pool {
    std::mutex lock;
    Kept* shelves[kShelves] = {};
};

Pool& pool() {
    static Pool* p = new Pool;
    return *p;
}

void* allocate(size_t size, int alignment) {
    Pool& p = pool();
    const size_t align = alignment > 16 ? static_cast<size_t>(alignment) : 16;
    if (align == 16 && size > 0 && size <= kLargestKept) {
        const uint32_t shelf = static_cast<uint32_t>((size - 1) / kGranule);
        {
            std::lock_guard<std::mutex> hold(p.lock);
            if (Kept* k = p.shelves[shelf]) {
                p.shelves[shelf] = k->next;
                return k;
            }
        }
        // An empty shelf is refilled with several blocks at once: a fight
        // that reaches a new peak of contacts or bullets finds the next few
        // already there, instead of asking the heap in the middle of a frame.
        const size_t block = sizeof(Header) + (shelf + 1) * kGranule;
        const size_t count = block <= 1024 ? 8 : 2;
        auto* raw = static_cast<unsigned char*>(std::malloc(block * count));
        if (!raw) return nullptr;
        for (size_t i = 0; i < count; ++i) {
            auto* h = reinterpret_cast<Header*>(raw + i * block);
            h->raw = raw;  // only blocks of no shelf go back to the heap, so a slab's start will do
            h->shelf = shelf;
        }
        {
            std::lock_guard<std::mutex> hold(p.lock);
            for (size_t i = 1; i < count; ++i) {
                auto* k = reinterpret_cast<Kept*>(raw + i * block + sizeof(Header));
                k->next = p.shelves[shelf];
                p.shelves[shelf] = k;
            }
        }
        return raw + sizeof(Header);
    }
    auto* raw = static_cast<unsigned char*>(std::malloc(sizeof(Header) + size + align));
    if (!raw) return nullptr;
    const auto at = (reinterpret_cast<uintptr_t>(raw) + sizeof(Header) + align - 1) & ~(uintptr_t(align) - 1);
    auto* h = reinterpret_cast<Header*>(at) - 1;
    h->raw = raw;
    h->shelf = kUnkept;
    return reinterpret_cast<void*>(at);
}

void release(void* block) {
    if (!block) return;
    Header* h = static_cast<Header*>(block) - 1;
    if (h->shelf == kUnkept) {
        std::free(h->raw);
        return;
    }
    Pool& p = pool();
    std::lock_guard<std::mutex> hold(p.lock);
    auto* k = static_cast<Kept*>(block);
    k->next = p.shelves[h->shelf];
    p.shelves[h->shelf] = k;
}

}  // namespace

bool keepBulletMemory() {
    static const bool installed = [] {
        pool();
        btAlignedAllocSetCustomAligned(allocate, release);
        return true;
    }();
    return installed;
}
#else
bool keepBulletMemory() { return false; }
#endif

}  // namespace engine::physics_detail
