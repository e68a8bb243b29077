// Makes the Light on its object flicker like a failing lamp: a restless dim
// around its own intensity and, now and then, a short drop to almost dark.
// The pattern is a function of game time and `seed`, so two lamps with
// different seeds never flicker in step and a paused game holds the light.
#pragma once

#include <cstdint>

#include "engine/core/component.hpp"

namespace engine {

class LightFlicker : public Component {
public:
    float amount = 0.35f;      // 0..1: how far the restless dim goes below the lamp's intensity
    float speed = 9.0f;        // changes a second
    float dropouts = 0.4f;     // short drops to near dark, a second on average
    float dropoutLength = 0.08f;  // seconds each drop lasts
    uint32_t seed = 1;

    void start() override;
    void update() override;
    void onDestroy() override;

    // The share of the lamp's intensity lit at game time `t` (0..1).
    float level(double t) const;

private:
    float base_ = 0;
    bool hasBase_ = false;
};

}  // namespace engine
