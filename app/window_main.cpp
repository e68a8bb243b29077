// grisk: the game in a window, drawn with OpenGL ES 3.0.
//   grisk [--data DIR] [--content DIR] [--cloud URL] [--fullscreen] [--size WxH] [--screenshot FILE] [--scene N] [--after S] [--verbose] [--help]
// A player's terminal shows only warnings and errors; every line of the run
// goes to grisk.log in the data directory (the run before: grisk.previous.log).
// Exit codes: 0 done, 1 a screenshot could not be saved, 2 bad arguments,
// 3 no display or no GL (the caller may run grisk-sim; scripts/play does).
#include <SDL.h>

#include <algorithm>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>

#include "app/options.hpp"
#include "base/log.hpp"
#include "base/log_file.hpp"
#include "app/window_game.hpp"
#include "app/window_input.hpp"
#include "app/window_loop.hpp"
#include "app/window_place.hpp"
#include "app/window_lifecycle.hpp"
#include "engine/core/content.hpp"
#include "engine/core/input.hpp"
#include "engine/core/screen.hpp"
#include "engine/render/gl/gl_renderer.hpp"
#include "engine/render/gl/gl_screenshot.hpp"
#include "engine/render/render_registry.hpp"
#include "engine/ui/event_system.hpp"
#include "game/settings/brightness_calibration.hpp"
#include "platform/data_dir.hpp"
#include "scenes/game.hpp"
#include "scenes/game_content.hpp"

namespace {

constexpr int kScreenshotFailed = 1;
constexpr int kBadArguments = 2;
constexpr int kNoDisplay = 3;

const app::Program kProgram{"grisk",
                            {app::Option::Data, app::Option::Content, app::Option::Cloud, app::Option::Fullscreen,
                             app::Option::Size, app::Option::Screenshot,
                             app::Option::Scene, app::Option::After, app::Option::Verbose, app::Option::Help},
                            ""};

int usage(const std::string& problem) {
    std::cerr << "grisk: " << problem << "\n" << app::usageLine(kProgram) << '\n';
    return kBadArguments;
}

// grisk itself never runs the headless game: it says so and leaves it to the caller.
int noDisplay(const std::string& why) {
    std::cerr << "grisk: no display (" << why << "); exiting with code 3: run grisk-sim for the game without a "
                 "window, or scripts/play, which does so by itself\n";
    return kNoDisplay;
}

// Owns the SDL window and its context for the program's lifetime.
struct Window {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    app::WindowPlace windowed;  // the size and place it has when not full screen
    ~Window() {
        if (context) SDL_GL_DeleteContext(context);
        if (window) SDL_DestroyWindow(window);
        SDL_Quit();
    }
};

// Must come before SDL starts.
void setSdlHints() {
    // Touches arrive as fingers; SDL's copies of them as mouse events would press twice.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    // Without a Wayland session, probing for one only prints libwayland's complaint.
    if (!SDL_getenv("SDL_VIDEODRIVER") && !SDL_getenv("WAYLAND_DISPLAY"))
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11,kmsdrm,offscreen");
    // A phone's back button is the game's "back", not the end of the activity.
    SDL_SetHint(SDL_HINT_ANDROID_TRAP_BACK_BUTTON, "1");
}

// The window's place is kept beside the player's other data.
std::filesystem::path placeFile(const std::filesystem::path& dataDir) { return dataDir / "window.txt"; }

app::DesktopArea usableArea() {
    SDL_Rect r{0, 0, 0, 0};
    if (SDL_GetDisplayUsableBounds(0, &r) != 0 && SDL_GetDisplayBounds(0, &r) != 0) return {};
    return {r.x, r.y, r.w, r.h};
}

// Starts SDL and opens the window with an OpenGL ES 3.0 context; the reason
// when there is no display to do that on.
std::optional<std::string> openWindow(const app::ProgramOptions& o, const std::filesystem::path& dataDir, Window& w) {
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) return SDL_GetError();
    // SDL falls back to its invisible drivers when there is no screen; a
    // window nobody sees is no display, unless asked for by name.
    const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    if ((driver == "offscreen" || driver == "dummy") && !SDL_getenv("SDL_VIDEODRIVER"))
        return "only the " + driver + " video driver";
    // A machine without gamepad support still plays with mouse, touch and keys.
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0)
        base::log(base::Level::Info, std::string("no gamepads: ") + SDL_GetError());
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    const app::WindowPlace place =
        app::chooseWindowPlace(app::readWindowPlace(placeFile(dataDir)), o.size, o.fullscreen, usableArea());
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (place.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    const int x = place.position ? place.position->first : static_cast<int>(SDL_WINDOWPOS_CENTERED);
    const int y = place.position ? place.position->second : static_cast<int>(SDL_WINDOWPOS_CENTERED);
    w.window = SDL_CreateWindow("Grisk", x, y, place.width, place.height, flags);
    if (!w.window) return SDL_GetError();
    w.windowed = place;
    w.context = SDL_GL_CreateContext(w.window);
    if (!w.context) return std::string("no OpenGL ES 3.0 context: ") + SDL_GetError();
    SDL_GL_SetSwapInterval(1);
    return std::nullopt;
}

// Saves the frame just drawn and says so; the program's exit code.
int saveScreenshot(const std::filesystem::path& file, int width, int height, const engine::gl::GlRenderer& renderer) {
    std::string error;
    if (!engine::gl::writeFramebufferPng(file, width, height, error)) {
        std::cerr << "grisk: " << error << '\n';
        return kScreenshotFailed;
    }
    std::cout << "grisk: saved " << file.string() << " (" << width << "x" << height << ", "
              << renderer.stats().drawCalls << " draw calls, " << renderer.stats().triangles << " triangles)\n";
    return 0;
}

// What the player leaves the window at is where it opens next time.
void rememberPlace(const std::filesystem::path& dataDir, Window& w) {
    app::WindowPlace p = w.windowed;
    p.fullscreen = (SDL_GetWindowFlags(w.window) & SDL_WINDOW_FULLSCREEN) != 0;
    if (!p.fullscreen) {
        SDL_GetWindowSize(w.window, &p.width, &p.height);
        int x = 0, y = 0;
        SDL_GetWindowPosition(w.window, &x, &y);
        p.position = std::make_pair(x, y);
    }
    (void)app::writeWindowPlace(placeFile(dataDir), p);
}

// Plays until the window is closed, or until the screenshot is due and taken;
// the program's exit code.
int runLoop(Window& w, app::WindowGame& game, engine::gl::GlRenderer& renderer, app::WindowLifecycle& lifecycle,
            const app::ProgramOptions& o, const std::filesystem::path& dataDir) {
    engine::Engine& engine = game.engine();
    app::WindowLoop loop(w.window, game, renderer, !o.screenshot);
    // What a phone's system asked for meanwhile, handled on this thread before the frame.
    bool contextLost = false;
    loop.beforeFrame = [&] {
        if (lifecycle.takeForeground() && !app::restoreContext(w.window, w.context, renderer)) {
            contextLost = true;
            return false;
        }
        if (lifecycle.takeLowMemory()) {
            game.host().dropCaches();
            renderer.dropCaches();
            base::log(base::Level::Info, "lifecycle: memory is low; models, sounds and textures not in use let go");
        }
        return true;
    };
    const double shotAt = engine.clock().realtimeSeconds() + o.after;
    for (bool running = true; running;) {
        const bool shot = o.screenshot && engine.clock().realtimeSeconds() >= shotAt;
        running = loop.step(!shot);
        if (contextLost) return kNoDisplay;
        if (shot) return saveScreenshot(*o.screenshot, loop.width(), loop.height(), renderer);
    }
    // A screenshot run is a tool's, not the player's: it leaves the kept place alone.
    rememberPlace(dataDir, w);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const app::ParsedOptions parsed =
        app::parseOptions(kProgram, std::span<char* const>(argv + 1, argc > 0 ? static_cast<size_t>(argc - 1) : 0));
    if (!parsed.error.empty()) return usage(parsed.error);
    const app::ProgramOptions& o = parsed.options;
    if (o.help) {
        app::writeOptionHelp(kProgram, std::cout);
        return 0;
    }

    // Before anything can log, and outliving everything that does.
    const std::filesystem::path dataDir =
        o.dataDir == platform::defaultDataDir() ? app::windowDataDir(o.dataDir) : o.dataDir;
    std::string logError;
    const std::unique_ptr<base::LogFile> logFile = base::LogFile::open(dataDir / "grisk.log", logError);
    if (!logFile)
        std::cerr << "grisk: no log file (" << logError << ")"
                  << (o.verbose ? "" : "; debug lines are dropped, --verbose shows them here") << '\n';
    const base::ScopedSink sink(app::consoleSink(logFile.get(), o.verbose));

    if (!o.contentDir.empty()) engine::Content::setRoot(o.contentDir);
    setSdlHints();
    Window w;
    if (auto why = openWindow(o, dataDir, w)) return noDisplay(*why);

    engine::gl::GlRenderer renderer;
    renderer.setTextureFolder("textures");
    const engine::gl::GlResult ready = renderer.init(engine::gl::GlRenderer::kDefaultFont);
    if (!ready.ok()) return noDisplay(ready.error);
    if (!ready.warning.empty()) std::cerr << "grisk: " << ready.warning << '\n';
    app::WindowGame game(scenes::gameDefinition(), dataDir, o.cloudUrl);
    app::WindowLifecycle lifecycle(game.host(), logFile.get());
    int dw = 0, dh = 0;
    SDL_GL_GetDrawableSize(w.window, &dw, &dh);
    game.engine().screen().setSize(dw, dh);
    if (!game.engine().hasScene(o.scene)) return usage("there is no scene " + std::to_string(o.scene));
    game.engine().loadSceneNow(o.scene);
    // A player's first start sets the brightness for their display; a
    // screenshot run is a tool's, and takes the game as it is.
    if (!o.screenshot) game::BrightnessCalibration::openOnFirstStart(game.engine().scene());
    return runLoop(w, game, renderer, lifecycle, o, dataDir);
}
