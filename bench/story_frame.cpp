// The story scene headless: the frame in its steady state once the intro is
// over (standing in the dark house, or walking it with the look turning),
// the frames of the story bot's whole run through the chain, cut-scenes and
// world changes included, and the CPU time of loading the scene from the menu.
// Then the house drawn by the OpenGL ES renderer with the flashlight on, in a
// hidden window (skipped with why where there is none).
#include <GLES3/gl3.h>
#include <benchmark/benchmark.h>

#include <filesystem>
#include <sstream>
#include <string>

#include "app/sim_driver.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/screen.hpp"
#include "engine/render/gl/gl_renderer.hpp"
#include "engine/render/quality.hpp"
#include "engine/ui/event_system.hpp"
#include "engine/ui/ui_draw_list_builder.hpp"
#include "frame_stats.hpp"
#include "hidden_context.hpp"
#include "scenes/game_content.hpp"
#include "scenes/game.hpp"

namespace {

constexpr int kMeasuredFrames = 3600;  // a minute of play
// The intro plays 11 s; the house is steady a little after it.
constexpr const char* kPastTheIntro = "wait 12\n";
// The bot needs under three minutes of game time; past this it is stuck.
constexpr int kMaxChainFrames = 60 * 60 * 10;

std::filesystem::path freshDir(const std::string& name) {
    const auto dir = std::filesystem::temp_directory_path() / ("grisk-bench-story-" + name);
    std::filesystem::remove_all(dir);
    return dir;
}

void run(app::SimDriver& sim, const std::string& script) {
    std::istringstream in(script);
    std::ostringstream err;
    sim.run(in, err);
}

// 0: standing still in the living room. 1: walking forward and turning, so
// the body slides along walls and the view sweeps the rooms.
void BM_StoryFrame(benchmark::State& state) {
    const bool walking = state.range(0) == 1;
    const auto dir = freshDir(walking ? "walk" : "stand");
    std::ostringstream out;
    {
        app::SimDriver sim({scenes::gameDefinition(), dir, 1, false}, out);
        run(sim, std::string("load 1\n") + kPastTheIntro);
        if (walking) run(sim, "joystick 0.4 1\n");
        bench_support::FrameTimes times(kMeasuredFrames);
        int frame = 0;
        for (auto _ : state) {
            // A slow sweep of the view: a drag every second, outside the timing.
            if (walking && ++frame % 60 == 0) {
                state.PauseTiming();
                run(sim, "drag LookArea 120 0\n");
                state.ResumeTiming();
            }
            times.time([&] { sim.runFrames(1); });
        }
        times.report(state);
        state.counters["objects"] = static_cast<double>(sim.engine().scene().objectCount());
    }
    std::filesystem::remove_all(dir);
}

// Every frame of the bot's run, from the intro to the menu: the hitches of
// the screamers, the other world's switch and the ending are in the p99 and max.
void BM_StoryChain(benchmark::State& state) {
    for (auto _ : state) {
        const auto dir = freshDir("chain");
        std::ostringstream out;
        {
            app::SimDriver sim({scenes::gameDefinition(), dir, 1, false}, out);
            run(sim, "load 1\nbot story\n");
            bench_support::FrameTimes times(kMaxChainFrames);
            int frames = 0;
            while (frames < kMaxChainFrames && sim.engine().scene().buildIndex() == 1) {
                times.time([&] { sim.runFrames(1); });
                ++frames;
            }
            times.report(state);
            state.counters["game_seconds"] = frames / 60.0;
            state.counters["finished"] = sim.engine().scene().buildIndex() == 0 ? 1 : 0;
        }
        std::filesystem::remove_all(dir);
    }
}

// `load 1` from the menu: building the house, the forest and the player, and
// the scene's first frame, where the baked navmesh comes in.
void BM_LoadStory(benchmark::State& state) {
    const auto dir = freshDir("load");
    std::ostringstream out;
    {
        app::SimDriver sim({scenes::gameDefinition(), dir, 1, false}, out);
        run(sim, "load 0\n");  // the content read once, as the game has at its start
        bench_support::FrameTimes times(static_cast<size_t>(state.max_iterations));
        for (auto _ : state) {
            times.time([&] { run(sim, "load 1\n"); });
            state.PauseTiming();
            run(sim, "load 0\n");  // each load comes from the menu, as a player's does
            state.ResumeTiming();
        }
        times.report(state);
    }
    std::filesystem::remove_all(dir);
}

// The house past the intro with the flashlight on, standing in the living
// room and looking across it: the game's frame and the renderer's, HUD
// included, at medium quality (the flashlight's shadow map drawn). The GPU's
// own work is waited for outside the timing.
void BM_StoryDrawnFrame(benchmark::State& state) {
    constexpr int kW = 1280, kH = 720;
    bench_support::HiddenContext gl(kW, kH);
    if (!gl.context) {
        state.SkipWithError(gl.error.c_str());
        return;
    }
    engine::gl::GlRenderer renderer;
    if (const engine::gl::GlResult ready = renderer.init(engine::gl::GlRenderer::kDefaultFont); !ready.ok()) {
        state.SkipWithError(ready.error.c_str());
        return;
    }
    renderer.setTextureFolder("textures");
    const auto dir = freshDir("drawn");
    std::ostringstream out;
    {
        app::SimDriver sim({scenes::gameDefinition(), dir, 1, false}, out);
        sim.engine().screen().setSize(kW, kH);
        run(sim, std::string("load 1\n") + kPastTheIntro);
        if (engine::GameObject* torch = sim.engine().scene().find("PlayerFlashlight", true)) torch->setActive(true);
        run(sim, "frames 2\n");
        auto* events = sim.engine().findSystem<engine::EventSystem>();
        engine::UiDrawList ui;
        const auto options = engine::gl::RenderOptions::of(engine::DisplayOptions{}, engine::Quality::Medium);
        bench_support::FrameTimes times(static_cast<size_t>(state.max_iterations));
        for (auto _ : state) {
            times.time([&] {
                sim.runFrames(1);
                if (events) engine::buildUiDrawList(*events, ui);
                renderer.render(sim.engine(), &ui, kW, kH, options);
            });
            state.PauseTiming();
            glFinish();
            state.ResumeTiming();
        }
        times.report(state);
        state.counters["draw_calls"] = renderer.stats().drawCalls;
        state.counters["triangles"] = static_cast<double>(renderer.stats().triangles);
        state.counters["shadow_maps"] = renderer.stats().shadowMaps;
    }
    std::filesystem::remove_all(dir);
}

}  // namespace

BENCHMARK(BM_StoryDrawnFrame)->Unit(benchmark::kMillisecond)->Iterations(600);
BENCHMARK(BM_StoryFrame)->ArgName("walking")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(kMeasuredFrames);
BENCHMARK(BM_StoryChain)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_LoadStory)->Unit(benchmark::kMillisecond)->Iterations(30);
BENCHMARK_MAIN();
