// One hidden window with an OpenGL ES 3.0 context for a test program, made on
// first use and kept to the end of the process: the GL driver stays loaded,
// so the leak checker can tell its allocations from ours. Empty when it is
// there, else why not. The first call's size is the window's.
#pragma once

#include <SDL.h>

#include <string>

namespace testing_support {

inline const std::string& hiddenGlContext(int width, int height) {
    static const std::string why = [width, height] {
        if (SDL_Init(SDL_INIT_VIDEO) != 0) return std::string("no display: ") + SDL_GetError();
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
        SDL_Window* w =
            SDL_CreateWindow("grisk test", 0, 0, width, height, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        if (!w || !SDL_GL_CreateContext(w)) return std::string("no OpenGL ES 3.0 context: ") + SDL_GetError();
        return std::string();
    }();
    return why;
}

}  // namespace testing_support
