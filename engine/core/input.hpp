// Keyboard keys as the game reads them. Key presses arrive from the window or
// the driver and take effect at the input stage of the next frame.
#pragma once

#include <set>
#include <string>
#include <utility>
#include <vector>

namespace engine {

// Escape is the one "back" key: a phone's back button and a gamepad's B arrive as it.
enum class Key { Q, R, W, A, S, D, E, F, P, Tab, Up, Down, Left, Right, Escape, Space, Return };

// The name the driver writes for a key ("q", "escape", "tab").
const char* keyName(Key k);

// A key that presses an on-screen control, for a player whose mouse turns the
// view and cannot reach it: `element` names a UI element of the running scene.
// Bindings of one key are tried in order; the first element on screen is pressed.
struct KeyBinding {
    Key key;
    std::string element;
    std::string what;  // what it does, as the README lists it ("use", "reload")
};

// Parses a key name as the driver writes it ("q", "escape", "space", ...).
[[nodiscard]] bool parseKey(const std::string& name, Key& out);

class Input {
public:
    // Queued from outside the frame; applied at the next input stage.
    void queueKeyDown(Key k) { queued_.push_back({k, true}); }
    void queueKeyUp(Key k) { queued_.push_back({k, false}); }
    // Down in the next frame and up in the one after.
    void queueKeyTap(Key k);

    // Frame-side: called by the engine at the input stage.
    void beginFrame();

    static bool getKeyDown(Key k);
    static bool getKey(Key k);
    static bool getKeyUp(Key k);

    bool keyDown(Key k) const { return down_.count(k) > 0; }
    bool keyHeld(Key k) const { return held_.count(k) > 0; }
    bool keyUp(Key k) const { return up_.count(k) > 0; }

    // Move-joystick axes held by the driver until changed; a joystick reads them
    // in place of a thumb. (0, 0) releases it.
    void setHeldAxes(float horizontal, float vertical) { heldAxes_ = {horizontal, vertical}; }
    std::pair<float, float> heldAxes() const { return heldAxes_; }

private:
    struct Event {
        Key key;
        bool down;
    };
    std::vector<Event> queued_;
    std::vector<Key> releaseNextFrame_;
    std::set<Key> held_, down_, up_;
    std::pair<float, float> heldAxes_{0.0f, 0.0f};
};

}  // namespace engine
