// The three time bases. Game time is scaled and stands still at time scale 0
// (fixed steps, game-time waits, tweens); real time runs on regardless; the
// wall clock is milliseconds since the Unix epoch. The engine advances them
// once per frame from its clock.
#pragma once

#include <cstdint>

namespace engine {

struct TimeState {
    static constexpr double kFixedDeltaTime = 0.02;
    // A long stall is not caught up in full: at most this much game time per frame.
    static constexpr double kMaximumDeltaTime = 1.0 / 3.0;

    double timeScale = 1.0;
    double time = 0;            // game seconds since the engine started
    double deltaTime = 0;       // game seconds of this frame
    double realtime = 0;        // real seconds since the engine started
    double unscaledDeltaTime = 0;
    double fixedTime = 0;       // game time of the last fixed step
    double fixedAccumulator = 0;
    bool inFixedStep = false;
    int64_t frameCount = 0;
};

// Static view of the running engine's time, as components read it.
class Time {
public:
    static double time();
    // Inside a fixed step: the fixed step length; otherwise the frame's game time.
    static double deltaTime();
    static double unscaledDeltaTime();
    static double realtimeSinceStartup();
    static double fixedDeltaTime() { return TimeState::kFixedDeltaTime; }
    static double timeScale();
    static void setTimeScale(double scale);
    static int64_t frameCount();
    static int64_t wallClockMillis();
};

}  // namespace engine
