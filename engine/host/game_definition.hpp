// What a game hands the programs that run it (the window, the headless
// driver): its scenes, its bots and which of its UI elements the window's
// mouse, keys and gamepad stand for. The programs know the game only through this.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/input.hpp"
#include "engine/host/driver_bot.hpp"

namespace engine {

class Engine;
class EventSystem;

// Names of UI elements of the running scene; an empty name binds nothing.
struct ControlBindings {
    std::string fire;        // held by the left mouse button on the 3D view (or while it turns the view), and the right trigger
    std::string look;        // the drag area over the 3D view the mouse, the right button's drag and right stick move
    std::string pause;       // tapped by the gamepad's Start and when the game goes to the background
    std::string pausePanel;  // present while paused: going to the background leaves it alone
    std::string reload;      // tapped by R and the gamepad's X
    std::string action;      // tapped by the gamepad's A when no menu button has its focus
    // Keys that press on-screen controls, in the window and the driver alike
    // (Escape is "back" and needs none).
    std::vector<KeyBinding> keys;
};

// Walks and turns the running scene's player through its own controls, for
// the driver's walk-to and face: one step before each frame until it is over.
class DriverPilot {
public:
    enum class State { Running, Done, Failed };
    struct Result {
        State state = State::Running;
        std::string reason;  // one line, when Failed
    };

    virtual ~DriverPilot() = default;
    // Into the trigger volume of the object NAME, within `seconds` of game time.
    virtual void walkTo(const std::string& name, double seconds) = 0;
    // Until the object NAME is in the middle of the view.
    virtual void face(const std::string& name) = 0;
    virtual Result step(Engine& engine, EventSystem& events) = 0;
    // Lets go of every control it holds.
    virtual void release(Engine& engine, EventSystem& events) = 0;
};

struct GameDefinition {
    // Registers the scenes by build index and loads what they share.
    std::function<void(Engine&)> registerScenes;
    std::map<std::string, BotFactory> bots;
    ControlBindings controls;
    // The game's pilot; unset when it has none.
    std::function<std::unique_ptr<DriverPilot>()> pilot;
    // A named flag of the running scene's player. False, with `error` set, for
    // a name the game does not know or a scene without such a player.
    std::function<bool(const std::string& name, bool& value, std::string& error)> flag;
};

}  // namespace engine
