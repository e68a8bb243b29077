#include "engine/core/screen.hpp"

#include <string>

#include "engine/core/debug.hpp"

namespace engine {

namespace {
int g_width = Screen::kDefaultWidth;
int g_height = Screen::kDefaultHeight;
}  // namespace

int Screen::width() { return g_width; }
int Screen::height() { return g_height; }

void Screen::setSize(int width, int height) {
    if (width <= 0 || height <= 0) {
        Debug::log("screen size " + std::to_string(width) + "x" + std::to_string(height) + " ignored");
        return;
    }
    g_width = width;
    g_height = height;
}

}  // namespace engine
