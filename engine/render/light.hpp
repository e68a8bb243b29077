// A light in the scene. Directional lights shine along the object's +Z from
// infinitely far; point lights reach `range` metres around the object; spot
// lights reach `range` along +Z within a cone `spotAngle` degrees across,
// its edge softened over the outer `spotSoftness` of the cone. Light fades
// with distance as a lamp's does (bright near, gone at `range`).
#pragma once

#include "engine/core/component.hpp"
#include "engine/core/math.hpp"

namespace engine {

class Light : public Component {
public:
    enum class Type { Directional, Point, Spot };

    Type type = Type::Point;
    Vec4 color{1, 1, 1, 1};  // rgba, 0..1
    float intensity = 1;
    float range = 10;
    float spotAngle = 30;
    float spotSoftness = 0.3f;  // 0 (hard edge) .. 1 (soft from the centre)
    // Whether it throws shadows. The renderer gives a shadow map to one spot
    // light (the nearest to the camera: the flashlight) and one directional
    // light (the moon), where the quality level draws shadows.
    bool shadows = true;

    ~Light() override;
    // List it with its engine's RenderRegistry while it is enabled.
    void onEnable() final;
    void onDisable() final;

private:
};

}  // namespace engine
