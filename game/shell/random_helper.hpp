// A coin flip from the engine's random source.
#pragma once

namespace game {

class RandomHelper {
public:
    // True when a uniform draw in [0, 1] is strictly above 0.5.
    static bool nextBool();
};

}  // namespace game
