/*
 * Turns queued key events into per-frame state: the keys held, and those that went down or up in
 * this frame. Events wait in a queue until beginFrame applies them in order, so the answers stay
 * the same between two calls of it. The static getters read the running engine's input, and two
 * functions translate between keys and their names.
 */
#include "engine/core/input.hpp"

#include <map>

#include "engine/core/engine.hpp"

namespace engine {

// Matches the exact lower-case name and leaves out untouched on failure. "esc" and "enter" are
// aliases: keyName turns their keys back into "escape" and "return".
bool parseKey(const std::string& name, Key& out) {
    static const std::map<std::string, Key> names = {
        {"q", Key::Q},          {"r", Key::R},         {"w", Key::W},       {"a", Key::A},
        {"s", Key::S},          {"d", Key::D},         {"e", Key::E},       {"f", Key::F},
        {"p", Key::P},          {"tab", Key::Tab},     {"up", Key::Up},     {"down", Key::Down},
        {"left", Key::Left},    {"right", Key::Right}, {"escape", Key::Escape}, {"esc", Key::Escape},
        {"space", Key::Space},  {"return", Key::Return}, {"enter", Key::Return},
    };
    auto it = names.find(name);
    if (it == names.end()) return false;
    out = it->second;
    return true;
}

const char* keyName(Key k) {
    switch (k) {
        case Key::Q: return "q";
        case Key::R: return "r";
        case Key::W: return "w";
        case Key::A: return "a";
        case Key::S: return "s";
        case Key::D: return "d";
        case Key::E: return "e";
        case Key::F: return "f";
        case Key::P: return "p";
        case Key::Tab: return "tab";
        case Key::Up: return "up";
        case Key::Down: return "down";
        case Key::Left: return "left";
        case Key::Right: return "right";
        case Key::Escape: return "escape";
        case Key::Space: return "space";
        case Key::Return: return "return";
    }
    return "?";
}

void Input::queueKeyTap(Key k) { queued_.push_back({k, true}); queued_.push_back({k, false}); }

void Input::beginFrame() {
    down_.clear();
    up_.clear();
    // Late releases go before new events: a key tapped again leaves held_ here, so its next press
    // still inserts and counts as down.
    for (Key k : releaseNextFrame_) {
        if (held_.erase(k)) up_.insert(k);
    }
    releaseNextFrame_.clear();
    std::vector<Event> events;
    events.swap(queued_);
    for (const Event& e : events) {
        if (e.down) {
            // A repeated press of a held key inserts nothing, so it gives no second down.
            if (held_.insert(e.key).second) down_.insert(e.key);
        } else if (down_.count(e.key)) {
            // Pressed and released before a frame saw it: keep it down for this frame.
            releaseNextFrame_.push_back(e.key);
        } else if (held_.erase(e.key)) {
            up_.insert(e.key);
        }
    }
}

bool Input::getKeyDown(Key k) { return Engine::current().input().keyDown(k); }
bool Input::getKey(Key k) { return Engine::current().input().keyHeld(k); }
bool Input::getKeyUp(Key k) { return Engine::current().input().keyUp(k); }

}  // namespace engine
