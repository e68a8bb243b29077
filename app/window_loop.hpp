// One turn of the window program's loop: SDL's events into the game, one
// frame, the picture drawn and shown. The program runs it until the window
// closes; the window tests run it frame by frame, with events of their own
// pushed into SDL's queue.
#pragma once

#include <SDL.h>

#include <functional>

#include "app/window_game.hpp"
#include "app/window_input.hpp"
#include "engine/render/gl/gl_renderer.hpp"
#include "engine/render/quality.hpp"

namespace app {

class WindowLoop {
public:
    WindowLoop(SDL_Window* window, WindowGame& game, engine::gl::GlRenderer& renderer, bool pauseInBackground);

    // Events, a frame, the picture; false once the window has been closed
    // (that frame is still played and drawn). With `show`, the picture is
    // swapped onto the window; without, it stays in the back buffer to be read.
    bool step(bool show = true);

    // Run after the events are handled and before the frame; false ends the
    // loop there (the program's own checks: a lost context it cannot rebuild).
    std::function<bool()> beforeFrame;

    // The drawable's size in pixels, as the last step drew it.
    int width() const { return width_; }
    int height() const { return height_; }
    WindowInput& input() { return input_; }
    engine::AutoQuality& autoQuality() { return device_; }

private:
    SDL_Window* window_;
    WindowGame& game_;
    engine::gl::GlRenderer& renderer_;
    WindowInput input_;
    engine::AutoQuality device_;
    Uint64 frameStart_;
    int width_ = 0, height_ = 0;
};

}  // namespace app
