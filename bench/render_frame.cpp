// The CPU cost of drawing one frame of the shooter with the OpenGL ES
// renderer at waves 10 and 60: gathering and grouping the renderers, the
// instance upload, the draw calls, the screen pass and the HUD. Needs a GL
// context (a hidden SDL window); without one each case is skipped with why.
#include <SDL.h>
#include <GLES3/gl3.h>
#include <benchmark/benchmark.h>

#include <filesystem>
#include <sstream>

#include "app/sim_driver.hpp"
#include "scenes/game.hpp"
#include "engine/core/screen.hpp"
#include "engine/render/gl/gl_renderer.hpp"
#include "engine/ui/event_system.hpp"
#include "engine/ui/ui_draw_list_builder.hpp"
#include "game/shooter/grisk_spawner.hpp"
#include "game/shooter/shooter_player.hpp"

namespace {

constexpr int kWidth = 1280, kHeight = 720;

struct HiddenContext {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    std::string error;
    HiddenContext() {
        if (SDL_Init(SDL_INIT_VIDEO) != 0) {
            error = std::string("no display: ") + SDL_GetError();
            return;
        }
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
        window = SDL_CreateWindow("grisk bench", 0, 0, kWidth, kHeight, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        if (window) context = SDL_GL_CreateContext(window);
        if (!context) error = std::string("no OpenGL ES 3.0 context: ") + SDL_GetError();
    }
    ~HiddenContext() {
        if (context) SDL_GL_DeleteContext(context);
        if (window) SDL_DestroyWindow(window);
        SDL_Quit();
    }
};

void BM_RenderShooterFrame(benchmark::State& state) {
    HiddenContext gl;
    if (!gl.context) {
        state.SkipWithError(gl.error.c_str());
        return;
    }
    engine::gl::GlRenderer renderer;
    const engine::gl::GlResult ready = renderer.init(engine::gl::GlRenderer::kDefaultFont);
    if (!ready.ok()) {
        state.SkipWithError(ready.error.c_str());
        return;
    }
    const int wave = static_cast<int>(state.range(0));
    const auto dir = std::filesystem::temp_directory_path() / ("grisk-render-bench-" + std::to_string(wave));
    std::filesystem::remove_all(dir);
    std::ostringstream out, err;
    {
        app::SimDriver sim({scenes::gameDefinition(), dir, 1, false}, out);
        sim.engine().screen().setSize(kWidth, kHeight);
        std::istringstream setup("load 3\n");
        sim.run(setup, err);
        game::GriskSpawner::get()->currentWave = wave;
        game::ShooterPlayer::get()->healthCount = 1'000'000'000;  // the bench measures frames, not survival
        std::istringstream spawn("wait 6.1\n");
        sim.run(spawn, err);
        auto* events = sim.engine().findSystem<engine::EventSystem>();
        engine::UiDrawList ui;
        for (auto _ : state) {
            if (events) engine::buildUiDrawList(*events, ui);
            renderer.render(sim.engine(), &ui, kWidth, kHeight);
            state.PauseTiming();
            // Waiting for the GPU here keeps its work out of the CPU figure.
            glFinish();
            state.ResumeTiming();
        }
        state.counters["draw_calls"] = renderer.stats().drawCalls;
        state.counters["triangles"] = static_cast<double>(renderer.stats().triangles);
    }
    std::filesystem::remove_all(dir);
}

}  // namespace

BENCHMARK(BM_RenderShooterFrame)->Arg(10)->Arg(60)->Unit(benchmark::kMillisecond)->Iterations(200);
BENCHMARK_MAIN();
