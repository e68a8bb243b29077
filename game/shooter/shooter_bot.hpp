// A player program for the shooter, for the headless driver ("bot shooter"):
// it turns towards the nearest Grisk, fires when it has it in the crosshair,
// reloads, keeps its distance and walks to boxes when it is safe to.
#pragma once

#include "engine/host/driver_bot.hpp"
#include "engine/core/math.hpp"

namespace game {

class ShooterBot final : public engine::DriverBot {
public:
    void beforeFrame(engine::Engine& engine, engine::EventSystem& events) override;
    void release(engine::Engine& engine, engine::EventSystem& events) override;

private:
    void setFire(engine::EventSystem& events, bool down);

    static constexpr int kFirePointer = 7;
    bool fireDown_ = false;
    int framesDown_ = 0;
};

}  // namespace game
