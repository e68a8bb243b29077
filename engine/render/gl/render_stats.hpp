// What the GL renderer did in its last frame, for screenshots and benchmarks.
#pragma once

#include <cstdint>

namespace engine::gl {

struct RenderStats {
    int drawCalls = 0;
    int64_t triangles = 0;
    // The pixels the 3D scene was drawn at, before it was stretched to the window.
    int sceneWidth = 0, sceneHeight = 0;
    // Whether the screen-effects pass ran (else the scene was copied or drawn straight).
    bool postPass = false;
    // Shadow maps drawn this frame (0 to 2).
    int shadowMaps = 0;
    // With safe flashes: the share of this frame shown over the one before
    // (1: shown as it is, below 1: a sudden change held back).
    float flashWeight = 1;
};

}  // namespace engine::gl
