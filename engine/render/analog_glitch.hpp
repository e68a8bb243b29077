// A failing-video-signal look: rows jump sideways and the picture shakes.
// The renderer clamps the fields to 0..1.
#pragma once

#include "engine/render/screen_effect.hpp"

namespace engine {

class AnalogGlitch : public ScreenEffect {
public:
    float scanLineJitter = 0;   // 0..1
    float horizontalShake = 0;  // 0..1
};

}  // namespace engine
