#include "app/window_loop.hpp"

#include <algorithm>
#include <string>

#include "base/log.hpp"
#include "engine/core/screen.hpp"
#include "engine/render/render_registry.hpp"

namespace app {

namespace {

// Holds the frame to the player's frame cap (a phone's battery lasts longer at
// 30); at 60 the swap's vsync paces it. `frameStart` moves on to the next frame.
void paceFrame(Uint64& frameStart, int frameCap) {
    const Uint64 frequency = SDL_GetPerformanceFrequency();
    const Uint64 budget = frequency / static_cast<Uint64>(std::max(1, frameCap));
    const Uint64 elapsed = SDL_GetPerformanceCounter() - frameStart;
    if (elapsed < budget) SDL_Delay(static_cast<Uint32>((budget - elapsed) * 1000 / frequency));
    frameStart = SDL_GetPerformanceCounter();
}

}  // namespace

WindowLoop::WindowLoop(SDL_Window* window, WindowGame& game, engine::gl::GlRenderer& renderer, bool pauseInBackground)
    : window_(window),
      game_(game),
      renderer_(renderer),
      input_(window, game, pauseInBackground),
      device_(engine::qualityForRenderer(renderer.gpuName())),
      frameStart_(SDL_GetPerformanceCounter()) {
    base::log(base::Level::Info, std::string("renderer: ") + renderer.gpuName() + ", auto quality starts " +
                                      engine::qualityName(device_.level()));
}

bool WindowLoop::step(bool show) {
    const bool running = input_.pollEvents();
    if (beforeFrame && !beforeFrame()) return false;
    input_.updateMoveKeys();
    engine::Engine& engine = game_.engine();
    SDL_GL_GetDrawableSize(window_, &width_, &height_);
    engine.screen().setSize(width_, height_);
    game_.frame();
    // On auto quality, the level the device has shown it can keep up with.
    game_.draw(renderer_, width_, height_, device_.level());
    if (!show) return running;
    SDL_GL_SwapWindow(window_);
    const engine::DisplayOptions& display = engine::RenderRegistry::install(engine).display();
    // The frame's own time, before any wait for the frame cap.
    const double ms = static_cast<double>(SDL_GetPerformanceCounter() - frameStart_) * 1000.0 /
                      static_cast<double>(SDL_GetPerformanceFrequency());
    if (!display.quality && device_.frame(ms, display.frameCap))
        base::log(base::Level::Info, std::string("renderer: frames run long; auto quality now ") +
                                          engine::qualityName(device_.level()));
    paceFrame(frameStart_, display.frameCap);
    return running;
}

}  // namespace app
