// What the animation stage and the UI event stage cost per frame in a scene
// of 50 animators and 50 UI elements under one canvas, with 0 or 1,950 plain
// objects (one component each) beside them. The systems walk lists of their own components, so the
// plain objects should not move the figures; BM_SceneSearchForAnimators times
// the whole-scene search for animators that a frame would cost without them.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <string>

#include "engine/anim/animation_clip.hpp"
#include "engine/anim/animation_system.hpp"
#include "engine/anim/animator.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/game_object.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/event_handlers.hpp"
#include "engine/ui/event_system.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/rect_transform.hpp"

namespace {

constexpr int kAnimators = 50;
constexpr int kElements = 50;
constexpr double kFrame = 1.0 / 60;

// What a plain object of a real scene carries instead of an animator or a UI
// element: a component of its own, so it is in the scene's component list.
class Prop : public engine::Component {};

class CountClicks : public engine::Component, public engine::IPointerClickHandler {
public:
    int clicks = 0;
    void onPointerClick(engine::PointerEventData&) override { ++clicks; }
};

// A bob up and down with a step event, looping: a small clip of the kind the monsters use.
std::shared_ptr<engine::AnimationClip> bobClip() {
    auto c = engine::AnimationClip::create("bob", 0.5f, true);
    using P = engine::AnimationClip::Property;
    c->addKey("", P::Position, 0, {0, 0, 0});
    c->addKey("", P::Position, 0.25f, {0, 0.1f, 0});
    c->addKey("", P::Position, 0.5f, {0, 0, 0});
    c->addKey("", P::Rotation, 0, {0, 0, 0});
    c->addKey("", P::Rotation, 0.5f, {0, 360, 0});
    c->addEvent(0.25f, "step");
    return c;
}

// The scene, its systems, and the first frame run so every start has happened.
struct StageScene {
    explicit StageScene(int plainObjects) {
        auto c = std::make_unique<engine::ManualClock>();
        clock = c.get();
        engine = std::make_unique<engine::Engine>(std::move(c), std::make_unique<engine::SeededRandomSource>(1));
        engine::AnimationSystem::install(*engine);
        events = &engine::EventSystem::install(*engine);
        const auto clip = bobClip();
        engine->registerScene(0, [&](engine::Scene& s) {
            for (int i = 0; i < kAnimators; ++i) {
                auto& a = s.createObject("monster" + std::to_string(i)).addComponent<engine::Animator>();
                a.addState("bob", clip);
                a.addEventHandler("step", [this] { ++steps; });
            }
            engine::GameObject& canvas = s.createObject("Canvas");
            canvas.addComponent<engine::RectTransform>();
            canvas.addComponent<engine::Canvas>();
            // A 10 × 5 grid of buttons over the screen.
            for (int i = 0; i < kElements; ++i) {
                engine::GameObject& o = s.createObject("Button" + std::to_string(i), &canvas.transform());
                auto& rt = o.addComponent<engine::RectTransform>();
                rt.anchorMin = rt.anchorMax = rt.pivot = engine::Vec2(0, 0);
                rt.anchoredPosition = {static_cast<float>(i % 10) * 190.0f, static_cast<float>(i / 10) * 210.0f};
                rt.sizeDelta = {180, 200};
                o.addComponent<engine::Image>();
                o.addComponent<CountClicks>();
            }
            for (int i = 0; i < plainObjects; ++i) s.createObject("plain").addComponent<Prop>();
        });
        engine->loadSceneNow(0);
        clock->advance(kFrame);
        engine->frame();
        target = engine->scene().find("Button27");
        at = target->getComponent<engine::RectTransform>()->screenRect().center();
    }

    engine::ManualClock* clock = nullptr;
    std::unique_ptr<engine::Engine> engine;
    engine::EventSystem* events = nullptr;
    engine::GameObject* target = nullptr;
    engine::Vec2 at{0, 0};
    long steps = 0;
};

void BM_AnimationStage(benchmark::State& state) {
    StageScene scene(static_cast<int>(state.range(0)));
    for (auto _ : state) scene.engine->runStage(engine::FrameStage::AfterRoutines, kFrame);
    state.counters["objects"] = static_cast<double>(scene.engine->scene().objectCount());
    state.counters["animators"] = static_cast<double>(engine::AnimationSystem::find()->animatorCount());
    state.counters["steps_per_frame"] =
        static_cast<double>(scene.steps) / static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
}

void BM_UiEventStage(benchmark::State& state) {
    StageScene scene(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        scene.events->pointerDown(0, scene.at);
        scene.events->pointerUp(0, scene.at);
        scene.engine->runStage(engine::FrameStage::Input);
    }
    state.counters["objects"] = static_cast<double>(scene.engine->scene().objectCount());
    const int clicks = scene.target->getComponent<CountClicks>()->clicks;
    if (clicks != state.iterations()) state.SkipWithError("the taps did not all reach the button");
}

void BM_SceneSearchForAnimators(benchmark::State& state) {
    StageScene scene(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        auto found = scene.engine->scene().findObjectsOfType<engine::Animator>();
        benchmark::DoNotOptimize(found.data());
    }
    state.counters["objects"] = static_cast<double>(scene.engine->scene().objectCount());
}

}  // namespace

BENCHMARK(BM_AnimationStage)->Arg(0)->Arg(1950)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_UiEventStage)->Arg(0)->Arg(1950)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SceneSearchForAnimators)->Arg(0)->Arg(1950)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
