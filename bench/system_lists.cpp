// The render stage's per-frame work walks the engine's render lists, not the
// scene: the visibility stage and the render-list collection (what the GL
// renderer gathers to draw, without the GPU) on 50 boxes and two lights, with
// 0 or 1,950 more objects in the scene that draw nothing. Both figures should
// stay flat as the other objects grow; the scene scan the lists replaced is
// timed beside them for scale.
#include <benchmark/benchmark.h>

#include <memory>

#include "engine/core/engine.hpp"
#include "engine/core/game_object.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/light.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "engine/render/render_list.hpp"
#include "engine/render/visibility_system.hpp"

namespace {

constexpr int kDrawn = 50;

// A component that does nothing, so the other objects are more than bare transforms.
class Prop : public engine::Component {};

struct Bench {
    explicit Bench(int others) : engine(std::make_unique<engine::ManualClock>()) {
        visibility = &engine::VisibilitySystem::install(engine);
        engine.registerScene(0, [others](engine::Scene& s) {
            s.createObject("Camera").addComponent<engine::Camera>();
            for (int i = 0; i < 2; ++i) s.createObject("Lamp").addComponent<engine::Light>();
            const auto stone = engine::Material::create("stone");
            for (int i = 0; i < kDrawn; ++i) {
                engine::GameObject& o = s.createObject("Box");
                o.transform().setPosition({static_cast<float>(i % 10) - 5.0f, static_cast<float>(i / 10) - 2.0f, 20});
                auto& r = o.addComponent<engine::MeshRenderer>();
                r.mesh = engine::Mesh::box();
                r.materials = {stone};
            }
            for (int i = 0; i < others; ++i) s.createObject("Prop").addComponent<Prop>();
        });
        engine.loadSceneNow(0);
        engine.frame();  // first sight reports happen here, not in the measured frames
    }

    engine::Engine engine;
    engine::VisibilitySystem* visibility = nullptr;
};

void BM_VisibilityStage(benchmark::State& state) {
    Bench b(static_cast<int>(state.range(0)));
    for (auto _ : state) b.visibility->onAfterLateUpdate();
    state.counters["visible"] = static_cast<double>(b.visibility->visibleRenderers().size());
}

void BM_RenderListCollection(benchmark::State& state) {
    Bench b(static_cast<int>(state.range(0)));
    engine::RenderList list;
    for (auto _ : state) {
        engine::collectRenderList(b.engine, list);
        benchmark::DoNotOptimize(list.instances.data());
    }
    state.counters["instances"] = static_cast<double>(list.instances.size());
    state.counters["lights"] = static_cast<double>(list.lights.size());
}

// What one search of the scene for renderers costs; the stages used to make
// three such searches (renderers, mesh renderers, lights) and one per Camera::main().
void BM_SceneScanForRenderers(benchmark::State& state) {
    Bench b(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        auto found = b.engine.scene().findObjectsOfType<engine::Renderer>();
        benchmark::DoNotOptimize(found.data());
    }
}

}  // namespace

BENCHMARK(BM_VisibilityStage)->Arg(0)->Arg(2000 - kDrawn)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RenderListCollection)->Arg(0)->Arg(2000 - kDrawn)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SceneScanForRenderers)->Arg(0)->Arg(2000 - kDrawn)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
