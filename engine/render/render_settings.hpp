// The look of a whole scene: linear distance fog and ambient light. Each
// loaded scene has its own, starting from the defaults below; scene builders
// set them through renderSettings(scene), and they go with the scene, so one
// scene's fog never leaks into the next.
#pragma once

#include <string>

#include "engine/core/math.hpp"

namespace engine {

class Scene;

struct RenderSettings {
    bool fogEnabled = false;
    Vec4 fogColor{0.5f, 0.5f, 0.5f, 1.0f};
    // Linear fog: clear up to the start distance, fully fog-coloured from the end one.
    float fogStartDistance = 0;
    float fogEndDistance = 300;
    Vec4 ambientColor{0.212f, 0.227f, 0.259f, 1.0f};

    // How much of the fog colour covers a point this far from the eye:
    // 0 (none) .. 1 (all). The shaders use the same formula. Distances that are
    // not numbers give no fog; an end not beyond the start gives a hard edge at
    // the end distance; both reported once per setting.
    float fogAmount(float distance) const;
    // Fog the shaders can draw: enabled, with distances that are numbers.
    bool fogDrawable() const;

private:
    void reportOnce(const std::string& line) const;
    mutable std::string lastReport_;
};

// The settings of `scene`, kept by its engine's RenderRegistry while the scene
// is loaded.
RenderSettings& renderSettings(Scene& scene);

}  // namespace engine
