#include "engine/core/handle.hpp"

#include "engine/core/expect.hpp"

namespace engine {

uint32_t HandleRegistry::typeNumber(const std::type_info& type) {
    // A scene holds a few dozen types: a walk is cheaper than a map here.
    for (size_t i = 0; i < types_.size(); ++i)
        if (*types_[i] == type) return static_cast<uint32_t>(i + 1);
    types_.push_back(&type);
    return static_cast<uint32_t>(types_.size());
}

HandleId HandleRegistry::add(Tracked& t, const std::type_info& type) {
    uint32_t index;
    if (!free_.empty()) {
        index = free_.back();
        free_.pop_back();
    } else {
        index = static_cast<uint32_t>(slots_.size());
        slots_.push_back({});
    }
    Slot& slot = slots_[index];
    slot.ptr = &t;
    slot.type = typeNumber(type);
    return {index, slot.generation, engine_, slot.type};
}

void HandleRegistry::remove(HandleId id) {
    GRISK_EXPECT(id.engine == engine_ && id.index < slots_.size() && slots_[id.index].generation == id.generation,
                 "an object left a handle registry it was not in");
    Slot& slot = slots_[id.index];
    slot.ptr = nullptr;
    // Skip 0 on wrap-around so a default id never matches a live slot.
    if (++slot.generation == 0) slot.generation = 1;
    free_.push_back(id.index);
}

}  // namespace engine
