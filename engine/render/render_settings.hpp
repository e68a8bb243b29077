// The look of the whole scene: linear distance fog and ambient light. Scene
// builders set these; they go back to the defaults whenever a scene unloads
// (VisibilitySystem does that), so one scene's fog never leaks into the next.
#pragma once

#include <string>

#include "engine/core/math.hpp"

namespace engine {

class RenderSettings {
public:
    RenderSettings() = delete;

    static inline bool fogEnabled = false;
    static inline Vec4 fogColor{0.5f, 0.5f, 0.5f, 1.0f};
    // Linear fog: clear up to the start distance, fully fog-coloured from the end one.
    static inline float fogStartDistance = 0;
    static inline float fogEndDistance = 300;
    static inline Vec4 ambientColor{0.212f, 0.227f, 0.259f, 1.0f};

    static void reset();

    // How much of the fog colour covers a point this far from the eye:
    // 0 (none) .. 1 (all). The shaders use the same formula. Distances that are
    // not numbers give no fog; an end not beyond the start gives a hard edge at
    // the end distance; both reported once per setting.
    static float fogAmount(float distance);

private:
    static void reportOnce(const std::string& line);
    static inline std::string lastReport_;
};

}  // namespace engine
