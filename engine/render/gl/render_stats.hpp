// What the GL renderer did in its last frame, for screenshots and benchmarks.
#pragma once

#include <cstdint>

namespace engine::gl {

struct RenderStats {
    int drawCalls = 0;
    int64_t triangles = 0;
};

}  // namespace engine::gl
