// How much picture a device can afford: low, medium or high, each a shadow map
// size, a share of the window's pixels and whether the screen effects run.
// The level is the player's choice, or, on auto, the device's: first from the
// GPU's name, then lowered while frames take too long.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

namespace engine {

enum class Quality { Low = 1, Medium = 2, High = 3 };

struct QualityLevel {
    int shadowMapSize;      // texels a side; 0: no shadows
    float resolutionScale;  // at most this share of the window's pixels
    bool postEffects;       // grain, glitch and vignette
    float vignette;
};

QualityLevel qualityLevel(Quality q);
const char* qualityName(Quality q);  // "low", "medium", "high"

// The level a GPU of that GL_RENDERER name starts at: software renderers and
// old phone GPUs low, mid-range phone GPUs medium, the rest high. An empty
// or unknown name gets medium.
Quality qualityForRenderer(std::string_view renderer);

// Auto quality on a running device: starts from the GPU's level and steps
// down one level when the frames of a while run over their budget, never
// below low and never back up (a level that stutters once will again).
class AutoQuality {
public:
    // Frames looked at before each decision.
    static constexpr int kWindow = 120;
    // A frame budget may be overrun by this much before the picture is made cheaper.
    static constexpr double kSlack = 1.25;

    explicit AutoQuality(Quality start) : level_(start) {}

    // One frame's time in milliseconds at a frame cap of `frameCap` per second;
    // true when the level changed.
    bool frame(double milliseconds, int frameCap);
    Quality level() const { return level_; }

private:
    Quality level_;
    std::vector<double> times_;
};

}  // namespace engine
