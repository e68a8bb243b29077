// A player program the headless driver can hand the controls to ("bot NAME"):
// before every frame it reads the scene and works the controls a player has
// (pointer events, the move stick, keys). A game names its bots in its
// definition.
#pragma once

#include <functional>
#include <memory>
#include <string>

namespace engine {

class Engine;
class EventSystem;

class DriverBot {
public:
    virtual ~DriverBot() = default;
    virtual void beforeFrame(Engine& engine, EventSystem& events) = 0;
    // Lets go of every control it holds.
    virtual void release(Engine& engine, EventSystem& events) = 0;

    // Where a bot tells what it does, one fact a line; set by the program that runs it.
    std::function<void(const std::string&)> say;
};

using BotFactory = std::function<std::unique_ptr<DriverBot>()>;

}  // namespace engine
