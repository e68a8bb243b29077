// The window program's life as a phone's system leads it: where its data
// lives, what it makes durable before the system may end it unasked, what it
// lets go of when memory is short, and its GL context rebuilt when lost.
#pragma once

#include <SDL.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>

#include "base/log.hpp"

namespace base {
class LogFile;
}
namespace engine::gl {
class GlRenderer;
}

namespace app {

class GameHost;

// The user data directory when none was asked for: the desktop's XDG one
// where its rules apply ($XDG_DATA_HOME or $HOME set), else SDL's folder for
// the app (on Android its internal storage); `fallback` when SDL has none.
std::filesystem::path windowDataDir(const std::filesystem::path& fallback);

// The window's log sink: every line to the log file (when there is one); the
// errors, and the debug lines too when `showDebug`, to where a person reads
// them: standard error, or on Android, where no one reads that, the system
// log through SDL_Log.
base::Sink consoleSink(base::LogFile* file, bool showDebug);

// Watches SDL's application events from the moment it is made. Android sends
// "entering the background" and "terminating" from its own thread and may end
// the process as soon as the handler returns, so they are handled right in
// SDL's event watch: the preferences, the pending leaderboard update and the
// log are made durable before it returns. "Memory is low" is only noted here
// and handled on the game's thread (takeLowMemory).
class WindowLifecycle {
public:
    // A leaderboard update under way gets this long to be sent or kept.
    static constexpr std::chrono::milliseconds kSettle{2000};

    WindowLifecycle(GameHost& host, base::LogFile* log);
    ~WindowLifecycle();
    WindowLifecycle(const WindowLifecycle&) = delete;
    WindowLifecycle& operator=(const WindowLifecycle&) = delete;

    // True once after the system said memory is low.
    bool takeLowMemory() { return lowMemory_.exchange(false); }
    // True once after the app came back to the foreground.
    bool takeForeground() { return foreground_.exchange(false); }
    // How many times the game's state was made durable.
    int durableCount() const { return durable_.load(); }

private:
    static int watch(void* self, SDL_Event* event);
    void makeDurable();

    GameHost& host_;
    base::LogFile* log_;
    std::atomic<bool> lowMemory_{false};
    std::atomic<bool> foreground_{false};
    std::atomic<int> durable_{0};
};

// The context made current for `window` again after the app comes back to
// the foreground; when that fails (the context was lost), a new one is made
// and the renderer built again in it. False when no context can be had.
[[nodiscard]] bool restoreContext(SDL_Window* window, SDL_GLContext& context, engine::gl::GlRenderer& renderer);
// The same for a context known to be gone: always a new one.
[[nodiscard]] bool replaceContext(SDL_Window* window, SDL_GLContext& context, engine::gl::GlRenderer& renderer);

}  // namespace app
