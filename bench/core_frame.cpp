// Frame cost of the runtime core: objects with an update hook and routines
// waiting in game time, in nanoseconds per object per frame.
#include <benchmark/benchmark.h>

#include <memory>

#include "engine/core/engine.hpp"

namespace {

class Ticker : public engine::Component {
public:
    float accumulated = 0;
    void start() override { startRoutine(idle()); }
    void update() override { accumulated += static_cast<float>(engine::Time::deltaTime()); }
    engine::Routine idle() {
        while (true) co_await engine::wait(1000.0);
    }
};

void BM_CoreFrame(benchmark::State& state) {
    const int objects = static_cast<int>(state.range(0));
    auto clockOwned = std::make_unique<engine::ManualClock>();
    engine::ManualClock* clock = clockOwned.get();
    engine::Engine e(std::move(clockOwned), std::make_unique<engine::SeededRandomSource>(1));
    e.registerScene(0, [&](engine::Scene& s) {
        for (int i = 0; i < objects; ++i) s.createObject("ticker").addComponent<Ticker>();
    });
    e.loadSceneNow(0);
    clock->advance(1.0 / 60);
    e.frame();  // starts run here: measure steady frames only
    for (auto _ : state) {
        clock->advance(1.0 / 60);
        e.frame();
    }
    state.counters["routines"] = static_cast<double>(e.routines().count());
    state.counters["ns_per_object_frame"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * objects, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

}  // namespace

BENCHMARK(BM_CoreFrame)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
