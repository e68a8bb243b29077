// Player programs the headless driver can hand the controls to ("bot NAME"):
// before every frame a bot reads the scene and works the controls a player
// has (pointer events, the move stick, keys). Games register theirs by name.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>

namespace engine {
class Engine;
class EventSystem;
}  // namespace engine

namespace app {

class DriverBot {
public:
    virtual ~DriverBot() = default;
    virtual void beforeFrame(engine::Engine& engine, engine::EventSystem& events) = 0;
    // Lets go of every control it holds.
    virtual void release(engine::Engine& engine, engine::EventSystem& events) = 0;
};

using BotFactory = std::function<std::unique_ptr<DriverBot>()>;

inline std::map<std::string, BotFactory>& botRegistry() {
    static std::map<std::string, BotFactory> bots;
    return bots;
}
inline void registerBot(const std::string& name, BotFactory factory) { botRegistry()[name] = std::move(factory); }

}  // namespace app
