/*
 * Answers time queries from the TimeState and clock of Engine::current(), with the game time and
 * delta switching to fixed-step values while a fixed step runs.
 */
#include "engine/core/time.hpp"

#include <cmath>
#include <string>

#include "engine/core/debug.hpp"
#include "engine/core/engine.hpp"

namespace engine {

static TimeState& state() { return Engine::current().timeState(); }

double Time::time() { return state().inFixedStep ? state().fixedTime : state().time; }
double Time::deltaTime() {
    return state().inFixedStep ? TimeState::kFixedDeltaTime : state().deltaTime;
}
double Time::unscaledDeltaTime() { return state().unscaledDeltaTime; }
double Time::realtimeSinceStartup() { return Engine::current().clock().realtimeSeconds(); }
double Time::timeScale() { return state().timeScale; }
void Time::setTimeScale(double scale) {
    // NaN fails isfinite too, so the stored scale stays finite and non-negative; -0.5 is logged,
    // then stored as 0.
    if (!std::isfinite(scale) || scale < 0) {
        Debug::logError("time scale " + std::to_string(scale) + " refused: 0 used");
        scale = 0;
    }
    state().timeScale = scale;
}
int64_t Time::frameCount() { return state().frameCount; }
int64_t Time::wallClockMillis() { return Engine::current().clock().wallClockMillis(); }

}  // namespace engine
