// A hidden SDL window with an OpenGL ES 3.0 context, for the benches that
// draw; `error` says why there is none.
#pragma once

#include <SDL.h>

#include <string>

namespace bench_support {

// Brings up SDL video, a window and a context in turn and stops at the first that fails, so
// callers must check that `context` is not null before drawing.
struct HiddenContext {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    std::string error;
    HiddenContext(int width, int height) {
        if (SDL_Init(SDL_INIT_VIDEO) != 0) {
            error = std::string("no display: ") + SDL_GetError();
            return;
        }
        // SDL reads these attributes while creating the window and the context, so they have to be
        // set first.
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
        window = SDL_CreateWindow("grisk bench", 0, 0, width, height, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        if (window) context = SDL_GL_CreateContext(window);
        if (!context) error = std::string("no OpenGL ES 3.0 context: ") + SDL_GetError();
    }
    ~HiddenContext() {
        if (context) SDL_GL_DeleteContext(context);
        if (window) SDL_DestroyWindow(window);
        // This shuts down all of SDL, so two of these objects must not overlap in time.
        SDL_Quit();
    }
    HiddenContext(const HiddenContext&) = delete;
    HiddenContext& operator=(const HiddenContext&) = delete;
};

}  // namespace bench_support
