// The CPU cost of drawing one frame of the shooter with the OpenGL ES
// renderer at waves 10 and 60: gathering and grouping the renderers, the
// instance upload, the draw calls, the screen pass and the HUD. Then the same
// frames at each quality level (low, medium, high) with a flashlight on the
// camera, so the spot light's and the moon's shadow maps are drawn where the
// level has them: draw calls, triangles, the CPU time of a frame and, where
// the driver has timer queries, the GPU's. Needs a GL context (a hidden SDL
// window); without one each case is skipped with why.
#include <SDL.h>
#include <GLES3/gl3.h>
#include <benchmark/benchmark.h>

#include <filesystem>
#include <sstream>

#include "frame_stats.hpp"
#include "hidden_context.hpp"

#include "app/sim_driver.hpp"
#include "scenes/game.hpp"
#include "scenes/game_content.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/screen.hpp"
#include "engine/core/transform.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/light.hpp"
#include "engine/render/quality.hpp"
#include "engine/render/gl/gl_renderer.hpp"
#include "engine/ui/event_system.hpp"
#include "engine/ui/ui_draw_list_builder.hpp"
#include "game/shooter/grisk_spawner.hpp"
#include "game/shooter/shooter_player.hpp"

namespace {

constexpr int kWidth = 1280, kHeight = 720;

using bench_support::HiddenContext;

// The renderer, made in the hidden context; false (the bench skipped, with
// why) when either cannot be had.
bool ready(benchmark::State& state, const HiddenContext& gl, engine::gl::GlRenderer& renderer) {
    if (!gl.context) {
        state.SkipWithError(gl.error.c_str());
        return false;
    }
    const engine::gl::GlResult made = renderer.init(engine::gl::GlRenderer::kDefaultFont);
    if (!made.ok()) state.SkipWithError(made.error.c_str());
    return made.ok();
}

// The shooter at the wave asked for, just after its Grisks spawned, in a data
// folder of its own that goes with it. The player cannot die: the bench
// measures frames, not survival.
class ShooterAtWave {
public:
    ShooterAtWave(const std::string& name, int wave)
        : dir_(std::filesystem::temp_directory_path() / (name + std::to_string(wave))),
          sim_({scenes::gameDefinition(), dir_.path, 1, false}, out_) {
        sim_.engine().screen().setSize(kWidth, kHeight);
        run("load 3\n");
        game::GriskSpawner::get()->currentWave = wave;
        game::ShooterPlayer::get()->healthCount = 1'000'000'000;
        run("wait 6.1\n");
    }
    app::SimDriver& sim() { return sim_; }
    void run(const std::string& script) {
        std::istringstream in(script);
        sim_.run(in, err_);
    }

private:
    struct Folder {
        std::filesystem::path path;
        explicit Folder(std::filesystem::path p) : path(std::move(p)) { std::filesystem::remove_all(path); }
        ~Folder() { std::filesystem::remove_all(path); }
    };
    Folder dir_;  // first, so it is removed after the driver is gone
    std::ostringstream out_, err_;
    app::SimDriver sim_;
};

void BM_RenderShooterFrame(benchmark::State& state) {
    HiddenContext gl(kWidth, kHeight);
    engine::gl::GlRenderer renderer;
    if (!ready(state, gl, renderer)) return;
    ShooterAtWave shooter("grisk-render-bench-", static_cast<int>(state.range(0)));
    app::SimDriver& sim = shooter.sim();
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

// GL_EXT_disjoint_timer_query, where the driver has it (ES 3.0 itself has no
// timer): two timestamps around the frame, read once the GPU is done.
struct GpuTimer {
    static constexpr GLenum kTimestamp = 0x8E28;
    static constexpr GLenum kResult = 0x8866;
    static constexpr GLenum kDisjoint = 0x8FBB;
    using Gen = void (*)(GLsizei, GLuint*);
    using Counter = void (*)(GLuint, GLenum);
    using Get = void (*)(GLuint, GLenum, uint64_t*);
    Gen gen = nullptr;
    Counter counter = nullptr;
    Get get = nullptr;
    GLuint queries[2] = {0, 0};

    GpuTimer() {
        if (!SDL_GL_ExtensionSupported("GL_EXT_disjoint_timer_query")) return;
        gen = reinterpret_cast<Gen>(SDL_GL_GetProcAddress("glGenQueriesEXT"));
        counter = reinterpret_cast<Counter>(SDL_GL_GetProcAddress("glQueryCounterEXT"));
        get = reinterpret_cast<Get>(SDL_GL_GetProcAddress("glGetQueryObjectui64vEXT"));
        if (gen && counter && get) gen(2, queries);
    }
    bool available() const { return queries[0] != 0; }
    void start() { counter(queries[0], kTimestamp); }
    void stop() { counter(queries[1], kTimestamp); }
    // Milliseconds between the two; negative when the GPU's clock jumped meanwhile.
    double milliseconds() {
        uint64_t a = 0, b = 0;
        get(queries[0], kResult, &a);
        get(queries[1], kResult, &b);
        GLint disjoint = 0;
        glGetIntegerv(kDisjoint, &disjoint);
        return disjoint || b < a ? -1 : static_cast<double>(b - a) / 1e6;
    }
};

void renderQuality(benchmark::State& state, bool safeFlashes) {
    HiddenContext gl(kWidth, kHeight);
    engine::gl::GlRenderer renderer;
    if (!ready(state, gl, renderer)) return;
    renderer.setTextureFolder("textures");
    const auto level = static_cast<engine::Quality>(state.range(0));
    const int wave = static_cast<int>(state.range(1));
    state.SetLabel(std::string(engine::qualityName(level)) + " wave " + std::to_string(wave));
    ShooterAtWave shooter("grisk-render-quality-bench-", wave);
    app::SimDriver& sim = shooter.sim();
    if (engine::Camera* cam = engine::Camera::main()) {
        auto& torch = sim.engine()
                          .scene()
                          .createObject("BenchFlashlight", &cam->gameObject().transform())
                          .addComponent<engine::Light>();
        torch.type = engine::Light::Type::Spot;
        torch.range = 15;
        torch.intensity = 2;
    }
    shooter.run("frames 2\n");
    auto* events = sim.engine().findSystem<engine::EventSystem>();
    engine::UiDrawList ui;
    engine::DisplayOptions display;
    display.safeFlashes = safeFlashes;
    const engine::gl::RenderOptions options = engine::gl::RenderOptions::of(display, level);
    GpuTimer gpu;
    double gpuMs = 0;
    int gpuFrames = 0;
    bench_support::FrameTimes times(200);
    for (auto _ : state) {
        if (gpu.available()) gpu.start();
        times.time([&] {
            if (events) engine::buildUiDrawList(*events, ui);
            renderer.render(sim.engine(), &ui, kWidth, kHeight, options);
        });
        state.PauseTiming();
        if (gpu.available()) gpu.stop();
        // Waiting for the GPU here keeps its work out of the CPU figure.
        glFinish();
        if (gpu.available()) {
            if (const double ms = gpu.milliseconds(); ms >= 0) {
                gpuMs += ms;
                ++gpuFrames;
            }
        }
        state.ResumeTiming();
    }
    times.report(state);
    state.counters["draw_calls"] = renderer.stats().drawCalls;
    state.counters["triangles"] = static_cast<double>(renderer.stats().triangles);
    state.counters["shadow_maps"] = renderer.stats().shadowMaps;
    if (gpuFrames > 0) state.counters["gpu_ms"] = gpuMs / gpuFrames;
}

void BM_RenderQuality(benchmark::State& state) { renderQuality(state, false); }
// The same frame with the flash guard measuring and blending the finished picture.
void BM_RenderQualitySafeFlashes(benchmark::State& state) { renderQuality(state, true); }

}  // namespace

// Each quality level (low, medium, high) at waves 10 and 60, without and with the flash guard.
BENCHMARK(BM_RenderQuality)->ArgsProduct({{1, 2, 3}, {10, 60}})->Unit(benchmark::kMillisecond)->Iterations(200);
BENCHMARK(BM_RenderQualitySafeFlashes)
    ->ArgsProduct({{1, 2, 3}, {10, 60}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(200);
BENCHMARK(BM_RenderShooterFrame)->Arg(10)->Arg(60)->Unit(benchmark::kMillisecond)->Iterations(200);
BENCHMARK_MAIN();
