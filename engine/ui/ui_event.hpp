// A UI event (a button's click, a slider's new value): listeners are added,
// removed by the id add returned, or all cleared.
//
// Invoking is safe while listeners change the list: the listeners of an
// invoke are fixed when it starts, so one added meanwhile first runs on the
// next invoke, and one removed meanwhile is not called after its removal.
// The invoke touches nothing of the event after it starts calling, so a
// listener may even let the event's owner go.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/debug.hpp"

namespace engine {

using ListenerId = uint64_t;  // 0 is never a listener

template <class... Args>
class UiEvent {
public:
    using Listener = std::function<void(Args...)>;

    UiEvent() = default;
    // A listener belongs to one event; a copy would leave its id ambiguous.
    UiEvent(const UiEvent&) = delete;
    UiEvent& operator=(const UiEvent&) = delete;
    UiEvent(UiEvent&&) noexcept = default;
    UiEvent& operator=(UiEvent&& other) noexcept {
        if (this != &other) {
            removeAllListeners();
            entries_ = std::move(other.entries_);
            other.entries_.clear();
            lastId_ = other.lastId_;
        }
        return *this;
    }
    // An invoke under way stops calling once the event is gone.
    ~UiEvent() { removeAllListeners(); }

    ListenerId addListener(Listener listener) {
        if (!listener) {
            Debug::log("empty UI event listener not added");
            return 0;
        }
        auto e = std::make_shared<Entry>();
        e->id = ++lastId_;
        e->call = std::move(listener);
        entries_.push_back(std::move(e));
        return entries_.back()->id;
    }

    // False, with a debug line, when no listener has that id (any more).
    bool removeListener(ListenerId id) {
        auto it = std::find_if(entries_.begin(), entries_.end(), [&](const auto& e) { return e->id == id; });
        if (it == entries_.end()) {
            Debug::log("UI event has no listener " + std::to_string(id) + " to remove");
            return false;
        }
        (*it)->removed = true;
        entries_.erase(it);
        return true;
    }

    void removeAllListeners() {
        for (auto& e : entries_) e->removed = true;
        entries_.clear();
    }

    size_t listenerCount() const { return entries_.size(); }

    void invoke(Args... args) {
        const std::vector<std::shared_ptr<Entry>> snapshot = entries_;
        for (const auto& e : snapshot)
            if (!e->removed) e->call(args...);
    }

private:
    struct Entry {
        ListenerId id = 0;
        Listener call;
        bool removed = false;
    };
    std::vector<std::shared_ptr<Entry>> entries_;
    ListenerId lastId_ = 0;
};

}  // namespace engine
