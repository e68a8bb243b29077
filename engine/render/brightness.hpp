// The player's brightness calibration as the picture takes it. Displays show
// dark greys very differently and this game lives in them, so the player
// picks a level (a symbol drawn barely visible at the right one), and the
// renderer applies it to the scene's linear light before the tone map: an
// exposure, which scales the whole range, and a gamma step, which lifts the
// darks more than the lights, so the shadows come up without the lamps
// blowing out.
#pragma once

#include "engine/core/math.hpp"

namespace engine {

struct BrightnessStep {
    float exposure = 1;  // multiplies linear light
    float gamma = 1;     // linear light raised to this power; below 1 lifts the darks

    // The step for a calibration of -1 (darkest) .. 1 (brightest), 0 the
    // neutral one; held to that range, and a value that is no number is 0.
    static BrightnessStep of(float calibration);

    // Linear light as the mesh shader finishes it: stepped, tone-mapped and
    // turned to sRGB (0..1). The same formulas as the shader's.
    Vec3 shade(Vec3 linear) const;
    // An sRGB colour that is drawn without the tone map (the fog, the clear
    // colour), stepped the same way so it stays with the scene it covers.
    Vec3 srgb(Vec3 color) const;
};

}  // namespace engine
