// A player program for the story, for the headless driver ("bot story"): it
// plays the whole chain with the player's own controls through the pilot:
// walks to each step's prop, faces it, presses the action button, taps the
// book and the receipt, opens the doors on its way, and waits out the
// cut-scenes until the menu is back. It says one line per step.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/host/driver_bot.hpp"
#include "game/fpkit/pilot.hpp"

namespace game {

class StoryBot final : public engine::DriverBot {
public:
    StoryBot();
    void beforeFrame(engine::Engine& engine, engine::EventSystem& events) override;
    void release(engine::Engine& engine, engine::EventSystem& events) override;

    struct Step {
        enum class Kind { Walk, Face, Press, Door, Until };
        Kind kind;
        std::string name;                          // the object or button
        std::function<bool(engine::Engine&)> done;  // Until: what is waited for
        double seconds = 60;                       // game seconds before it gives up
    };
    // The route, in order; each step's line is its kind and name.
    static std::vector<Step> route();

private:
    void begin();
    void finishStep(const std::string& how);

    Pilot pilot_;
    std::vector<Step> steps_;
    size_t next_ = 0;
    bool running_ = false;
    bool over_ = false;
    double startedAt_ = 0;
    int doorWaitFrames_ = 0;
};

}  // namespace game
