/*
 * Maps handle ids to live objects through a table of reusable slots. Each removal changes the
 * slot's generation, so ids given out earlier stop resolving even when the slot holds a new
 * object.
 */
#include "engine/core/handle.hpp"

#include <cassert>

namespace engine {

// Built on first use, so objects constructed during static initialisation can register.
std::vector<HandleRegistry::Slot>& HandleRegistry::slots() {
    static std::vector<Slot> s;
    return s;
}

std::vector<uint32_t>& HandleRegistry::freeList() {
    static std::vector<uint32_t> f;
    return f;
}

HandleRegistry::Id HandleRegistry::add(Tracked* t) {
    auto& s = slots();
    auto& f = freeList();
    uint32_t index;
    if (!f.empty()) {
        index = f.back();
        f.pop_back();
    } else {
        index = static_cast<uint32_t>(s.size());
        s.push_back({});
    }
    s[index].ptr = t;
    return {index, s[index].generation};
}

// Freeing slot 5 at generation 1 leaves it at 2: the next add returns {5, 2}, and {5, 1} resolves
// to null.
void HandleRegistry::remove(Id id) {
    auto& s = slots();
    assert(id.index < s.size() && s[id.index].generation == id.generation);
    s[id.index].ptr = nullptr;
    // Skip 0 on wrap-around so a default Id never matches a live slot.
    if (++s[id.index].generation == 0) s[id.index].generation = 1;
    freeList().push_back(id.index);
}

Tracked* HandleRegistry::resolve(Id id) {
    auto& s = slots();
    if (id.generation == 0 || id.index >= s.size()) return nullptr;
    const Slot& slot = s[id.index];
    return slot.generation == id.generation ? slot.ptr : nullptr;
}

size_t HandleRegistry::liveCount() { return slots().size() - freeList().size(); }

}  // namespace engine
