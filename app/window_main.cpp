// grisk: the game in a window, drawn with OpenGL ES 3.0.
//   grisk [--data DIR] [--fullscreen] [--screenshot FILE [--scene N] [--after S]]
// Exit codes: 0 done, 1 a screenshot could not be saved, 2 bad arguments,
// 3 no display or no GL (scripts/play then runs the headless game).
#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <map>
#include <optional>
#include <string>

#include "app/window_game.hpp"
#include "engine/core/input.hpp"
#include "engine/ui/event_system.hpp"
#include "engine/render/gl/gl_renderer.hpp"
#include "engine/render/gl/gl_screenshot.hpp"
#include "platform/data_dir.hpp"

namespace {

constexpr int kNoDisplay = 3;

struct Options {
    std::filesystem::path dataDir = platform::defaultDataDir();
    bool fullscreen = false;
    std::optional<std::filesystem::path> screenshot;
    int scene = 0;
    double after = 1.0;
};

int usage(const std::string& problem) {
    std::cerr << "grisk: " << problem << "\n"
              << "usage: grisk [--data DIR] [--fullscreen] [--screenshot FILE [--scene N] [--after S]]\n";
    return 2;
}

int noDisplay(const std::string& why) {
    std::cerr << "grisk: no display; running the headless game instead (" << why << ")\n";
    return kNoDisplay;
}

// Owns the SDL window and its context for the program's lifetime.
struct Window {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    ~Window() {
        if (context) SDL_GL_DeleteContext(context);
        if (window) SDL_DestroyWindow(window);
        SDL_Quit();
    }
};

}  // namespace

int main(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const bool hasValue = i + 1 < argc;
        if (a == "--data") {
            if (!hasValue) return usage("--data needs a directory");
            o.dataDir = argv[++i];
        } else if (a == "--fullscreen") {
            o.fullscreen = true;
        } else if (a == "--screenshot") {
            if (!hasValue) return usage("--screenshot needs a file");
            o.screenshot = argv[++i];
        } else if (a == "--scene") {
            char* end = nullptr;
            const std::string v = hasValue ? argv[++i] : "";
            const long n = std::strtol(v.c_str(), &end, 10);
            if (v.empty() || *end || n < 0 || n > 1000) return usage("--scene needs a scene number, got '" + v + "'");
            o.scene = static_cast<int>(n);
        } else if (a == "--after") {
            char* end = nullptr;
            const std::string v = hasValue ? argv[++i] : "";
            o.after = std::strtod(v.c_str(), &end);
            if (v.empty() || *end || !std::isfinite(o.after) || o.after < 0 || o.after > 3600)
                return usage("--after needs seconds, got '" + v + "'");
        } else {
            return usage("unknown argument " + a);
        }
    }

    // Touches arrive as fingers; SDL's copies of them as mouse events would press twice.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    // Without a Wayland session, probing for one only prints libwayland's complaint.
    if (!SDL_getenv("SDL_VIDEODRIVER") && !SDL_getenv("WAYLAND_DISPLAY"))
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11,kmsdrm,offscreen");
    Window w;
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) return noDisplay(SDL_GetError());
    // SDL falls back to its invisible drivers when there is no screen; a
    // window nobody sees is no display, unless asked for by name.
    const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    if ((driver == "offscreen" || driver == "dummy") && !SDL_getenv("SDL_VIDEODRIVER"))
        return noDisplay("only the " + driver + " video driver");
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (o.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    w.window = SDL_CreateWindow("Grisk", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 1280, 720, flags);
    if (!w.window) return noDisplay(SDL_GetError());
    w.context = SDL_GL_CreateContext(w.window);
    if (!w.context) return noDisplay(std::string("no OpenGL ES 3.0 context: ") + SDL_GetError());
    SDL_GL_SetSwapInterval(1);

    engine::gl::GlRenderer renderer;
    std::string error, warning;
    if (!renderer.init(engine::gl::GlRenderer::kDefaultFont, error, warning)) return noDisplay(error);
    if (!warning.empty()) std::cerr << "grisk: " << warning << '\n';

    app::WindowGame game(o.dataDir);
    engine::Engine& engine = game.engine();
    auto drawableSize = [&] {
        int dw = 0, dh = 0;
        SDL_GL_GetDrawableSize(w.window, &dw, &dh);
        engine.screen().setSize(dw, dh);
        return std::pair{dw, dh};
    };
    drawableSize();
    if (!engine.hasScene(o.scene)) return usage("there is no scene " + std::to_string(o.scene));
    engine.loadSceneNow(o.scene);

    // Window points to screen pixels (they differ on high-density displays).
    auto toScreen = [&](int x, int y) {
        int ww = 1, wh = 1;
        SDL_GetWindowSize(w.window, &ww, &wh);
        return engine::Vec2(static_cast<float>(x) * static_cast<float>(engine.screen().width()) / static_cast<float>(std::max(ww, 1)),
                            static_cast<float>(y) * static_cast<float>(engine.screen().height()) / static_cast<float>(std::max(wh, 1)));
    };
    std::map<SDL_FingerID, int> fingers;
    auto fingerPointer = [&](SDL_FingerID id) {
        auto it = fingers.find(id);
        if (it != fingers.end()) return it->second;
        int next = app::WindowGame::kFirstFinger;
        for (bool taken = true; taken; ++next) {
            taken = false;
            for (auto& [fid, p] : fingers) taken = taken || p == next;
            if (!taken) break;
        }
        return fingers[id] = next;
    };
    auto fingerAt = [&](const SDL_TouchFingerEvent& f) {
        return engine::Vec2(f.x * static_cast<float>(engine.screen().width()), f.y * static_cast<float>(engine.screen().height()));
    };
    bool moveKeys[4] = {false, false, false, false};
    const double shotAt = engine.clock().realtimeSeconds() + o.after;

    for (bool running = true; running;) {
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
            switch (e.type) {
                case SDL_QUIT: running = false; break;
                case SDL_APP_WILLENTERBACKGROUND:
                    if (!o.screenshot) game.pauseForBackground();
                    break;
                case SDL_APP_DIDENTERFOREGROUND: game.resumeFromBackground(); break;
                case SDL_WINDOWEVENT:
                    if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST && !o.screenshot) game.pauseForBackground();
                    if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) game.resumeFromBackground();
                    break;
                case SDL_MOUSEBUTTONDOWN:
                    if (e.button.which == SDL_TOUCH_MOUSEID) break;
                    if (e.button.button == SDL_BUTTON_LEFT) game.leftDown(toScreen(e.button.x, e.button.y));
                    if (e.button.button == SDL_BUTTON_RIGHT) game.rightDown(toScreen(e.button.x, e.button.y));
                    break;
                case SDL_MOUSEBUTTONUP:
                    if (e.button.which == SDL_TOUCH_MOUSEID) break;
                    if (e.button.button == SDL_BUTTON_LEFT) game.leftUp(toScreen(e.button.x, e.button.y));
                    if (e.button.button == SDL_BUTTON_RIGHT) game.rightUp();
                    break;
                case SDL_MOUSEMOTION:
                    if (e.motion.which != SDL_TOUCH_MOUSEID) game.mouseMove(toScreen(e.motion.x, e.motion.y));
                    break;
                case SDL_FINGERDOWN: game.events().pointerDown(fingerPointer(e.tfinger.fingerId), fingerAt(e.tfinger)); break;
                case SDL_FINGERMOTION: game.events().pointerMove(fingerPointer(e.tfinger.fingerId), fingerAt(e.tfinger)); break;
                case SDL_FINGERUP:
                    game.events().pointerUp(fingerPointer(e.tfinger.fingerId), fingerAt(e.tfinger));
                    fingers.erase(e.tfinger.fingerId);
                    break;
                case SDL_KEYDOWN:
                    if (e.key.repeat) break;
                    if (e.key.keysym.sym == SDLK_ESCAPE) game.tap("PauseButton");
                    if (e.key.keysym.sym == SDLK_r) game.tap("ReloadButton");
                    if (e.key.keysym.sym == SDLK_q) engine.input().queueKeyTap(engine::Key::Q);
                    break;
                default: break;
            }
        }
        // The move stick only hears of changes, so a thumb on it is not overruled.
        const Uint8* k = SDL_GetKeyboardState(nullptr);
        const bool now[4] = {k[SDL_SCANCODE_W] || k[SDL_SCANCODE_UP], k[SDL_SCANCODE_S] || k[SDL_SCANCODE_DOWN],
                             k[SDL_SCANCODE_A] || k[SDL_SCANCODE_LEFT], k[SDL_SCANCODE_D] || k[SDL_SCANCODE_RIGHT]};
        if (!std::equal(now, now + 4, moveKeys)) {
            std::copy(now, now + 4, moveKeys);
            game.setMoveKeys(now[0], now[1], now[2], now[3]);
        }

        const auto [dw, dh] = drawableSize();
        game.frame();
        renderer.render(engine, &game.events(), dw, dh);
        if (o.screenshot && engine.clock().realtimeSeconds() >= shotAt) {
            if (!engine::gl::writeFramebufferPng(*o.screenshot, dw, dh, error)) {
                std::cerr << "grisk: " << error << '\n';
                return 1;
            }
            std::cout << "grisk: saved " << o.screenshot->string() << " (" << dw << "x" << dh << ", "
                      << renderer.stats().drawCalls << " draw calls, " << renderer.stats().triangles << " triangles)\n";
            return 0;
        }
        SDL_GL_SwapWindow(w.window);
    }
    return 0;
}
