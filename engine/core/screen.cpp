/*
 * Takes a new size only if both sides are positive; otherwise logs it and changes neither.
 */
#include "engine/core/screen.hpp"

#include <string>

#include "engine/core/debug.hpp"

namespace engine {

void Screen::setSize(int width, int height) {
    if (width <= 0 || height <= 0) {
        Debug::log("screen size " + std::to_string(width) + "x" + std::to_string(height) + " ignored");
        return;
    }
    width_ = width;
    height_ = height;
}

}  // namespace engine
