// The live components of one type that an engine system walks every frame,
// kept dense and in the order they were made, so the system never searches
// the scene. A component joins from its onEnable and leaves from its
// onDisable (the engine calls onDisable before any live component is freed).
//
// It may change while it is walked (a handler disables, destroys or makes
// components): one that leaves is skipped from then on, one that joins for
// the first time waits for the next walk.
#pragma once

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <vector>

#include "engine/core/component.hpp"

namespace engine {

template <class T>
class ComponentList {
public:
    // Joining twice is harmless: it is listed once.
    void add(T& c) {
        auto it = position(c.creationOrder());
        // Back in its old place (left and joined again during a walk): a walk
        // that has not passed it yet still visits it.
        if (it != entries_.end() && it->order == c.creationOrder()) {
            it->component = &c;
            return;
        }
        if (walking_ > 0) {
            if (!contains(c)) joining_.push_back({c.creationOrder(), &c});
            return;
        }
        entries_.insert(it, {c.creationOrder(), &c});
    }

    void remove(T& c) {
        std::erase_if(joining_, [&](const Entry& e) { return e.component == &c; });
        auto it = position(c.creationOrder());
        if (it == entries_.end() || it->component != &c) return;
        if (walking_ > 0) {
            it->component = nullptr;
            holes_ = true;
        } else {
            entries_.erase(it);
        }
    }

    bool contains(const T& c) const {
        auto it = position(c.creationOrder());
        if (it != entries_.end() && it->component == &c) return true;
        return std::any_of(joining_.begin(), joining_.end(), [&](const Entry& e) { return e.component == &c; });
    }

    // Listed and not left, joiners of a walk under way included.
    size_t size() const {
        const auto listed = std::count_if(entries_.begin(), entries_.end(), [](const Entry& e) { return e.component; });
        return static_cast<size_t>(listed) + joining_.size();
    }

    // The listed ones now, in creation order.
    std::vector<T*> items() {
        std::vector<T*> out;
        out.reserve(entries_.size());
        forEach([&](T& c) { out.push_back(&c); });
        return out;
    }

    // Calls f(T&) on each, in creation order.
    template <class F>
    void forEach(F&& f) {
        Walk walk(*this);
        const size_t n = entries_.size();
        for (size_t i = 0; i < n; ++i)
            if (T* c = entries_[i].component) f(*c);
    }

    void clear() {
        assert(walking_ == 0 && "a list is not cleared while it is walked");
        entries_.clear();
        joining_.clear();
        holes_ = false;
    }

private:
    struct Entry {
        uint64_t order;
        T* component;
    };

    // Holds changes back while a walk runs and applies them when the last one ends.
    class Walk {
    public:
        explicit Walk(ComponentList& l) : list_(l) { ++list_.walking_; }
        ~Walk() {
            if (--list_.walking_ == 0) list_.settle();
        }
        Walk(const Walk&) = delete;
        Walk& operator=(const Walk&) = delete;

    private:
        ComponentList& list_;
    };

    typename std::vector<Entry>::const_iterator position(uint64_t order) const {
        return std::lower_bound(entries_.begin(), entries_.end(), order,
                                [](const Entry& e, uint64_t o) { return e.order < o; });
    }
    typename std::vector<Entry>::iterator position(uint64_t order) {
        return std::lower_bound(entries_.begin(), entries_.end(), order,
                                [](const Entry& e, uint64_t o) { return e.order < o; });
    }

    void settle() {
        if (holes_) std::erase_if(entries_, [](const Entry& e) { return !e.component; });
        holes_ = false;
        std::vector<Entry> joining;
        joining.swap(joining_);
        for (const Entry& e : joining) add(*e.component);
    }

    std::vector<Entry> entries_;   // sorted by creation order; null = left during a walk
    std::vector<Entry> joining_;   // joined during a walk
    int walking_ = 0;
    bool holes_ = false;
};

}  // namespace engine
