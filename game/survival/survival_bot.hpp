// A player program for survival, for the headless driver ("bot survival"):
// after the opening it opens and closes the receipt once, then walks to the
// nearest item left, faces it and presses the pick-up button, until all eight
// are in; whenever the Grisk shows up it looks away until it is gone. The
// "stand still" kind ("bot survival-still") only watches the Grisk come.
// Each step is told in one line.
#pragma once

#include <string>
#include <vector>

#include "engine/host/driver_bot.hpp"
#include "game/fpkit/pilot.hpp"

namespace game {

class SurvivalBot final : public engine::DriverBot {
public:
    enum class Kind { Collect, StandStill };
    explicit SurvivalBot(Kind kind = Kind::Collect) : kind_(kind) {}

    void beforeFrame(engine::Engine& engine, engine::EventSystem& events) override;
    void release(engine::Engine& engine, engine::EventSystem& events) override;

private:
    enum class Step { Intro, OpenReceipt, CloseReceipt, Choose, Walk, Face, Press, Count, LookAway, Watch, Over };

    void tell(const std::string& line);
    void go(Step step);
    void chooseItem(engine::Engine& engine);
    void lookAway(engine::Engine& engine);

    Kind kind_;
    Pilot pilot_;
    Step step_ = Step::Intro;
    std::string item_;
    std::vector<std::string> skipped_;  // items the pilot could not reach this round
    bool started_ = false;
};

}  // namespace game
