// The size of the screen the UI is laid out on, in pixels. The app sets it
// from the window or the device; it starts at 1920×1080.
#pragma once

namespace engine {

class Screen {
public:
    static constexpr int kDefaultWidth = 1920;
    static constexpr int kDefaultHeight = 1080;

    static int width();
    static int height();
    // Ignores a non-positive size (a minimised window reports one) and keeps the last good one.
    static void setSize(int width, int height);
};

}  // namespace engine
