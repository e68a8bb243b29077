// Film-like noise over the picture. The renderer clamps the fields to their ranges.
#pragma once

#include "engine/render/screen_effect.hpp"

namespace engine {

class FilmGrain : public ScreenEffect {
public:
    bool colored = false;               // coloured grains instead of grey ones
    float intensity = 0.5f;             // 0..1
    float size = 1.0f;                  // grain size, 0.3..3
    float luminanceContribution = 0.8f; // 0..1: how much less grain on bright areas
};

}  // namespace engine
