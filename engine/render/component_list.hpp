// A dense list of the components of one kind that are enabled on active
// objects, kept in creation order as they enable and disable, so a stage that
// needs them walks the list instead of searching the scene.
//
// Walks may change the list: a removed item is skipped at once (its entry is
// cleared and compacted away before the next walk); an added item is visited
// from the next walk on.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace engine {

// Where a component stands in the list that holds it; the component keeps it.
struct ListSlot {
    static constexpr size_t kUnlisted = SIZE_MAX;

    uint64_t serial = 0;  // creation order; the list keeps its items sorted by it
    size_t index = kUnlisted;

    bool listed() const { return index != kUnlisted; }
};

template <class T>
class ComponentList {
public:
    ComponentList() = default;
    ComponentList(const ComponentList&) = delete;
    ComponentList& operator=(const ComponentList&) = delete;
    ~ComponentList() { clear(); }

    void add(T& item, ListSlot& slot) {
        if (slot.listed()) return;
        if (!entries_.empty() && (!entries_.back().item || entries_.back().slot->serial > slot.serial))
            unsorted_ = true;
        slot.index = entries_.size();
        entries_.push_back({&item, &slot});
    }

    void remove(ListSlot& slot) {
        // The slot may name an entry of another list (another engine's); leave that alone.
        if (!slot.listed() || slot.index >= entries_.size() || entries_[slot.index].slot != &slot) return;
        entries_[slot.index] = {};
        slot.index = ListSlot::kUnlisted;
        holes_ = true;
    }

    // Unlists every item, so none of them points into the list any more.
    void clear() {
        for (Entry& e : entries_)
            if (e.slot) e.slot->index = ListSlot::kUnlisted;
        entries_.clear();
        holes_ = unsorted_ = false;
    }

    // Calls f(T&) for each item, in creation order.
    template <class F>
    void forEach(F&& f) {
        if (walking_ == 0) compact();
        ++walking_;
        const size_t count = entries_.size();
        for (size_t i = 0; i < count; ++i)
            if (T* item = entries_[i].item) f(*item);
        --walking_;
    }

    std::vector<T*> items() {
        std::vector<T*> out;
        out.reserve(entries_.size());
        forEach([&](T& item) { out.push_back(&item); });
        return out;
    }

    size_t size() {
        if (walking_ == 0) compact();
        size_t n = 0;
        for (const Entry& e : entries_) n += e.item ? 1 : 0;
        return n;
    }

private:
    struct Entry {
        T* item = nullptr;
        ListSlot* slot = nullptr;
    };

    void compact() {
        if (!holes_ && !unsorted_) return;
        std::erase_if(entries_, [](const Entry& e) { return e.item == nullptr; });
        if (unsorted_)
            std::stable_sort(entries_.begin(), entries_.end(),
                             [](const Entry& a, const Entry& b) { return a.slot->serial < b.slot->serial; });
        for (size_t i = 0; i < entries_.size(); ++i) entries_[i].slot->index = i;
        holes_ = unsorted_ = false;
    }

    std::vector<Entry> entries_;
    bool holes_ = false;
    bool unsorted_ = false;
    int walking_ = 0;
};

}  // namespace engine
