// What a game hands the programs that run it (the window, the headless
// driver): its scenes, its bots and which of its UI elements the window's
// mouse, keys and gamepad stand for. The programs know the game only through this.
#pragma once

#include <functional>
#include <map>
#include <string>

#include "engine/host/driver_bot.hpp"

namespace engine {

class Engine;

// Names of UI elements of the running scene; an empty name binds nothing.
struct ControlBindings {
    std::string fire;        // held by the left mouse button when it lands on the 3D view, and the right trigger
    std::string look;        // the drag area over the 3D view the right mouse button and right stick move
    std::string pause;       // tapped by Escape, the gamepad's Start and when the game goes to the background
    std::string pausePanel;  // present while paused: going to the background leaves it alone
    std::string reload;      // tapped by R and the gamepad's X
    std::string action;      // tapped by the gamepad's A when no menu button has its focus
};

struct GameDefinition {
    // Registers the scenes by build index and loads what they share.
    std::function<void(Engine&)> registerScenes;
    std::map<std::string, BotFactory> bots;
    ControlBindings controls;
};

}  // namespace engine
