// The runtime: owns the loaded scene, the time bases, input, the screen, the
// routines and the engine systems, and runs one frame in this order (the
// systems' stages, FrameStage, in brackets):
//   key input, main-thread queue → [Input] (e.g. pointer routing)
//   pending starts
//   fixed steps, 0.02 s of game time each, as many as the scaled time owes
//     (components' fixedUpdate, then [FixedStep], e.g. physics)
//   pending starts (for objects made during the fixed steps)
//   update → routines → [AfterRoutines] (tweens, animation, agents)
//   → lateUpdate → [AfterLateUpdate] (visibility)
//   deferred destroys
// and then frame() returns, for the host to draw what the frame did. A scene
// load asked for during the frame takes effect after that drawing, as the next
// frame() begins, before anything else of it: so an overlay shown for the load
// is on screen while the load runs, and the new scene's first frame follows.
// Within a stage, systems run in the order of kSystemOrder (system_order.hpp).
#pragma once

#include <algorithm>
#include <any>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <typeindex>
#include <typeinfo>
#include <utility>
#include <vector>

#include "engine/core/clock.hpp"
#include "engine/core/input.hpp"
#include "engine/core/main_thread_queue.hpp"
#include "engine/core/random.hpp"
#include "engine/core/routine_scheduler.hpp"
#include "engine/core/scene.hpp"
#include "engine/core/screen.hpp"
#include "engine/core/system_order.hpp"
#include "engine/core/time.hpp"

namespace engine {

// An engine service with a hook for each stage of the frame. Its kind gives
// its place among the others (kSystemOrder).
class System {
public:
    explicit System(SystemKind kind = SystemKind::Game) : kind_(kind) {}
    virtual ~System() = default;
    System(const System&) = delete;
    System& operator=(const System&) = delete;

    SystemKind kind() const { return kind_; }

    virtual void onInputStage() {}
    virtual void onFixedStep(double /*dt*/) {}
    virtual void onAfterRoutines(double /*gameDt*/) {}
    virtual void onAfterLateUpdate() {}
    virtual void onSceneUnload() {}

private:
    const SystemKind kind_;
};

// Builds an object tree in the scene and returns its root.
using Template = std::function<GameObject&(Scene&)>;
using SceneBuilder = std::function<void(Scene&)>;

class Engine {
public:
    explicit Engine(std::unique_ptr<Clock> clock = nullptr, std::unique_ptr<RandomSource> random = nullptr);
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // The engine the game runs in: the one made last, or the last to run a
    // frame or be made current. Handles resolve in it alone.
    static Engine& current();
    static bool hasCurrent();
    void makeCurrent();

    // What handles name, and this engine's serial (each engine of the process has its own).
    HandleRegistry& handles() { return handles_; }
    uint32_t serial() const { return handles_.engineSerial(); }
    // A fresh id among those of one kind (Owner: the class that hands them
    // out, such as the audio sources' voices), never 0 and never reused.
    template <class Owner>
    uint64_t newId() {
        for (auto& [type, last] : idCounters_)
            if (*type == typeid(Owner)) return ++last;
        idCounters_.emplace_back(&typeid(Owner), 1);
        return 1;
    }

    Clock& clock() { return *clock_; }
    RandomSource& randomSource() { return *random_; }
    void setRandomSource(std::unique_ptr<RandomSource> r) { random_ = std::move(r); }
    TimeState& timeState() { return time_; }
    Input& input() { return input_; }
    MainThreadQueue& mainThread() { return mainThread_; }
    RoutineScheduler& routines() { return routines_; }
    Screen& screen() { return screen_; }
    const Screen& screen() const { return screen_; }

    Scene& scene() { return *scene_; }

    void registerScene(int buildIndex, SceneBuilder builder);
    bool hasScene(int buildIndex) const { return builders_.count(buildIndex) > 0; }
    // The build indices registered, in order.
    std::vector<int> sceneIndices() const;
    // Takes effect at the end of the frame, once it has been drawn (see
    // above); the last request of a frame wins.
    void loadScene(int buildIndex);
    // Whether a load waits for the next frame.
    bool loadPending() const { return pendingLoad_ >= 0; }
    // Outside a frame only: start-up and tests. Replaces a pending request.
    void loadSceneNow(int buildIndex);
    // Called after every scene load with the new build index.
    std::function<void(int)> onSceneLoaded;

    void frame();
    // One stage's hooks of every system, in kSystemOrder. The frame calls it;
    // benchmarks and tests may call it alone. `dt` goes to the stages that
    // take one (FixedStep: the step, AfterRoutines: the frame's game time).
    void runStage(FrameStage stage, double dt = 0);

    // Takes its place by kind, whatever the order systems are added in.
    void addSystem(System& s);
    void removeSystem(System& s);
    // Every system, in the order they run.
    const std::vector<System*>& systems() const { return systems_; }
    // Keeps a system for the engine's lifetime (adding it if it has not added
    // itself); owned systems are destroyed after the last scene has unloaded.
    template <class T>
    T& adoptSystem(std::unique_ptr<T> s) {
        T& ref = *s;
        if (std::find(systems_.begin(), systems_.end(), static_cast<System*>(&ref)) == systems_.end())
            addSystem(ref);
        ownedSystems_.push_back(std::move(s));
        return ref;
    }
    template <class T>
    T* findSystem() const {
        // Components ask for their system many times a frame: the answer for
        // each type asked is kept until a system comes or goes.
        if (foundVersion_ != systemsVersion_) {
            found_.clear();
            foundVersion_ = systemsVersion_;
        }
        const std::type_info* type = &typeid(T);
        for (const auto& [t, s] : found_)
            if (t == type) return static_cast<T*>(s);
        T* hit = nullptr;
        for (System* s : systems_)
            if ((hit = dynamic_cast<T*>(s))) break;
        found_.emplace_back(type, hit);
        return hit;
    }

    // Services from outside the engine (stored preferences, analytics, ...),
    // kept by type for the game to reach through the engine it runs in. The
    // engine never uses them; whoever provides one keeps it alive until the
    // engine is gone or it is withdrawn with null.
    template <class T>
    void provide(T* service) {
        if (service) services_[typeid(T)] = service;
        else services_.erase(typeid(T));
    }
    template <class T>
    T* service() const {
        auto it = services_.find(typeid(T));
        return it == services_.end() ? nullptr : std::any_cast<T*>(it->second);
    }

    void destroy(GameObject& o);
    void destroy(Component& c);
    GameObject& instantiate(const Template& t, const Vec3& position, const Quat& rotation,
                            Transform* parent = nullptr);

    // While a scope is open, new components wait with awake until the
    // outermost scope closes, so a builder can set their fields first.
    class BuildScope {
    public:
        explicit BuildScope(Engine& e) : e_(e) { ++e_.buildDepth_; }
        ~BuildScope() { e_.closeBuildScope(); }
        BuildScope(const BuildScope&) = delete;
        BuildScope& operator=(const BuildScope&) = delete;

    private:
        Engine& e_;
    };

private:
    friend class GameObject;
    friend class Component;
    friend class Scene;

    void runFrame();
    void runStageOnce(FrameStage stage, double dt);
    // Runs awake/onEnable/onDisable as the component's state now requires.
    void refreshComponent(Component& c);
    void componentAttached(Component& c);
    void closeBuildScope();
    void runPendingStarts();
    template <class Hook>
    void dispatch(std::vector<Component*> Scene::*listOf, Hook hook);
    void flushDestroys();
    void freeObject(GameObject& o);
    void freeComponent(Component& c);
    void unloadScene();

    // First, so it outlives every object it names.
    HandleRegistry handles_;
    std::vector<std::pair<const std::type_info*, uint64_t>> idCounters_;
    std::unique_ptr<Clock> clock_;
    std::unique_ptr<RandomSource> random_;
    TimeState time_;
    Input input_;
    MainThreadQueue mainThread_;
    RoutineScheduler routines_;
    Screen screen_;
    std::unique_ptr<Scene> scene_;
    std::map<int, SceneBuilder> builders_;
    std::vector<System*> systems_;  // in kSystemOrder
    std::vector<System*> stageWalk_;
    bool walkingStage_ = false;
    uint8_t stagesRunning_ = 0;  // a bit per FrameStage
    bool inFrame_ = false;
    uint64_t systemsVersion_ = 0;   // moves on each add and remove
    mutable std::vector<std::pair<const std::type_info*, System*>> found_;  // findSystem's answers
    mutable uint64_t foundVersion_ = ~uint64_t{0};
    std::vector<std::unique_ptr<System>> ownedSystems_;
    std::map<std::type_index, std::any> services_;

    std::vector<Handle<Component>> pendingAwake_;
    std::vector<Handle<Component>> pendingStarts_;
    std::vector<Handle<GameObject>> destroyObjects_;
    std::vector<Handle<Component>> destroyComponents_;
    // What flushDestroys and freeObject walk, kept between frames.
    std::vector<Handle<GameObject>> destroyingObjects_;
    std::vector<Handle<Component>> destroyingComponents_;
    std::vector<Handle<GameObject>> freeWalk_;
    bool freeingObject_ = false;
    uint64_t componentsMade_ = 0;
    int buildDepth_ = 0;
    int pendingLoad_ = -1;
    bool unloading_ = false;
    double lastRealtime_ = 0;
};

// Static views of the running engine, as game code uses them.
class SceneManager {
public:
    static void loadScene(int buildIndex) { Engine::current().loadScene(buildIndex); }
    static int getActiveSceneBuildIndex() { return Engine::current().scene().buildIndex(); }
};

inline void destroy(GameObject& o) { Engine::current().destroy(o); }
inline void destroy(Component& c) { Engine::current().destroy(c); }
inline GameObject& instantiate(const Template& t, const Vec3& position, const Quat& rotation,
                               Transform* parent = nullptr) {
    return Engine::current().instantiate(t, position, rotation, parent);
}

}  // namespace engine
