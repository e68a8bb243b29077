// The size of the screen the UI is laid out on, in pixels. The engine owns
// one (Engine::screen()); the app sets it from the window or the device. It
// starts at 1920×1080.
#pragma once

namespace engine {

class Screen {
public:
    static constexpr int kDefaultWidth = 1920;
    static constexpr int kDefaultHeight = 1080;

    int width() const { return width_; }
    int height() const { return height_; }
    // Ignores a non-positive size (a minimised window reports one) and keeps the last good one.
    void setSize(int width, int height);

private:
    int width_ = kDefaultWidth;
    int height_ = kDefaultHeight;
};

}  // namespace engine
