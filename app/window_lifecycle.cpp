/*
 * Keeps the windowed game whole through what the system does to it. SDL's event watch saves the
 * game's state inside the callback itself, while low memory and a return to the foreground only
 * set atomic flags, which the game loop takes on its own thread. After such a return the loop
 * calls restoreContext, which falls back to replaceContext when the old context can't be made
 * current. The data directory and the log sink are chosen here too, before the window opens.
 */
#include "app/window_lifecycle.hpp"

#include <cstdlib>
#include <string>

#include "app/game_host.hpp"
#include "base/log.hpp"
#include "base/log_file.hpp"
#include "engine/render/gl/gl_renderer.hpp"

namespace app {

std::filesystem::path windowDataDir(const std::filesystem::path& fallback) {
#ifndef __ANDROID__
    const char* xdg = std::getenv("XDG_DATA_HOME");
    const char* home = std::getenv("HOME");
    // A relative XDG_DATA_HOME doesn't count, so with HOME unset or empty it leads on to SDL's
    // folder.
    if ((xdg && std::filesystem::path(xdg).is_absolute()) || (home && *home)) return fallback;
#endif
    char* pref = SDL_GetPrefPath("grisk", "grisk");
    if (!pref) return fallback;
    std::filesystem::path dir(pref);
    // SDL allocated the string, so SDL must free it, once the path holds its own copy.
    SDL_free(pref);
    return dir;
}

base::Sink consoleSink(base::LogFile* file, bool showDebug) {
    // The sink keeps the bare pointer, so the log file must outlive it; null just skips the file.
    return [file, showDebug](base::Level level, const std::string& line) {
        if (file) file->write(level, line);
        if (level != base::Level::Error && !showDebug) return;
#ifdef __ANDROID__
        if (level == base::Level::Error)
            SDL_LogError(SDL_LOG_CATEGORY_APPLICATION, "%s", line.c_str());
        else
            SDL_Log("%s", line.c_str());
#else
        base::writeToStandardError(level, line);
#endif
    };
}

WindowLifecycle::WindowLifecycle(GameHost& host, base::LogFile* log) : host_(host), log_(log) {
    SDL_AddEventWatch(&WindowLifecycle::watch, this);
}

// SDL matches the function and pointer given at construction; left registered, the watch would be
// called with a dead object.
WindowLifecycle::~WindowLifecycle() { SDL_DelEventWatch(&WindowLifecycle::watch, this); }

int WindowLifecycle::watch(void* self, SDL_Event* event) {
    auto& me = *static_cast<WindowLifecycle*>(self);
    switch (event->type) {
        case SDL_APP_WILLENTERBACKGROUND:
        case SDL_APP_TERMINATING:
            me.makeDurable();
            break;
        case SDL_APP_LOWMEMORY:
            me.lowMemory_ = true;
            break;
        case SDL_APP_DIDENTERFOREGROUND:
            me.foreground_ = true;
            break;
        default:
            break;
    }
    // SDL ignores what an event watch returns, so the event is still queued.
    return 1;
}

void WindowLifecycle::makeDurable() {
    host_.makeDurable(kSettle);
    // Logged before the sync so that this line reaches the disk with the rest.
    base::log(base::Level::Info, "lifecycle: the game's state is on the disk");
    if (log_) log_->sync();
    ++durable_;
}

bool replaceContext(SDL_Window* window, SDL_GLContext& context, engine::gl::GlRenderer& renderer) {
    // The renderer lets go with no context current, so its deletes reach nothing.
    SDL_GL_MakeCurrent(window, nullptr);
    renderer.abandonContext();
    if (context) SDL_GL_DeleteContext(context);
    // SDL makes the new context current as well, which recreate() relies on. On failure the
    // caller's handle is left null, so it isn't deleted twice.
    context = SDL_GL_CreateContext(window);
    if (!context) {
        base::log(base::Level::Error, std::string("lifecycle: no new GL context: ") + SDL_GetError());
        return false;
    }
    const engine::gl::GlResult built = renderer.recreate();
    if (!built.ok()) {
        base::log(base::Level::Error, "lifecycle: the renderer cannot be built again: " + built.error);
        return false;
    }
    base::log(base::Level::Info, "lifecycle: the GL context was lost and is made again");
    return true;
}

bool restoreContext(SDL_Window* window, SDL_GLContext& context, engine::gl::GlRenderer& renderer) {
    if (context && SDL_GL_MakeCurrent(window, context) == 0) return true;
    return replaceContext(window, context, renderer);
}

}  // namespace app
