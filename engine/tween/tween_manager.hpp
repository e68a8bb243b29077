// The engine system that owns and advances every tween and sequence, in the
// AfterRoutines stage of each frame with that frame's game time.
//
// Setting up: the app calls TweenManager::install(engine) once after making the
// engine (tests do the same); code that only needs "the" manager calls
// TweenManager::current(), which installs one on the current engine if there is
// none. Either way the engine owns the manager and destroys it with itself,
// after its last scene has unloaded.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/core/engine.hpp"
#include "engine/core/handle.hpp"
#include "engine/tween/sequence.hpp"
#include "engine/tween/tween_handle.hpp"
#include "engine/tween/tween_track.hpp"

namespace engine {

namespace tween_detail {
struct Node;
struct StepOp;
}  // namespace tween_detail

class TweenManager final : public System {
public:
    // The engine's manager, made and registered if it has none.
    static TweenManager& install(Engine& engine);
    // install(Engine::current()).
    static TweenManager& current();
    // The current engine's manager, or null (no engine, or none installed).
    static TweenManager* find();

    ~TweenManager() override;
    TweenManager(const TweenManager&) = delete;
    TweenManager& operator=(const TweenManager&) = delete;

    void onAfterRoutines(double gameDt) override;
    // A scene's tweens die with it.
    void onSceneUnload() override;

    // A tween of `track` over `duration` game seconds, bound to `target` (empty:
    // bound to nothing). tweenValue is the friendlier way in.
    TweenHandle add(Handle<GameObject> target, std::unique_ptr<TweenTrack> track, float duration);
    Sequence makeSequence();

    int killTweensOf(Handle<GameObject> target, bool complete = false);
    int rewindTweensOf(Handle<GameObject> target);
    bool isTweening(Handle<GameObject> target);
    void killAll(bool complete = false);
    // Tweens and sequences alive at the top level (steps inside sequences not counted).
    size_t activeCount() const;

private:
    friend class TweenHandle;
    friend class Sequence;
    using Node = tween_detail::Node;
    using StepOp = tween_detail::StepOp;
    enum class Mode { Play, Silent };

    explicit TweenManager(Engine& engine);

    // The live node behind a handle on the current engine's manager, or null.
    static Node* nodeOf(uint64_t id);
    Node* live(uint64_t id) const;
    Node& create(bool isSequence);
    // Whether a handle operation may touch the node: not for a step of a sequence.
    static bool controllable(const Node* n, const char* operation);

    // Moves a node's playhead to `elapsed` (delay and loops included). Play runs
    // callbacks and starts steps; Silent only sets the values of what already
    // started. Returns false when a callback took the node over (killed it or
    // moved it) so the caller must stop.
    bool goTo(Node& n, double elapsed, Mode mode);
    bool goToTween(Node& n, double elapsed, Mode mode);
    bool goToSequence(Node& n, double elapsed, Mode mode);
    bool sweep(Node& seq, double from, double to, bool events, bool loopForward);
    void advanceRoot(Node& n, double dt);
    // Runs one of the node's callbacks; false when it took the node over.
    bool fire(Node& n, uint64_t epoch, std::function<void()> Node::*which);
    // Runs game code: counted so nothing is freed under it, and its exceptions are logged.
    template <class F>
    void guarded(F&& f);
    bool targetLost(Node& n);
    void markKilled(Node& n);
    void kill(Node& n, bool complete);
    void completeNode(Node& n);
    void rewind(Node& n);
    void addStep(Node& seq, StepOp op);
    void applyStep(Node& seq, const StepOp& op);
    void flushDeferred(Node& seq);
    void purge();
    std::vector<uint64_t> takeIds();
    void giveIds(std::vector<uint64_t> ids);

    Engine* engine_;
    std::unordered_map<uint64_t, std::unique_ptr<Node>> nodes_;
    std::vector<Node*> roots_;    // top-level nodes in creation order
    std::vector<Node*> pending_;  // made since the last stage began; they join roots_ there
    int depth_ = 0;               // > 0 while game code called from here runs
    bool inStage_ = false;
    size_t killedSincePurge_ = 0;
    bool reportedBadDt_ = false;

    // Kept between frames so a steady game makes and drops tweens without
    // touching the heap: the records of dropped tweens (with their map
    // entries) wait here to be reused, and the walks keep their lists.
    using Entry = decltype(nodes_)::node_type;
    std::vector<Entry> spare_;
    std::vector<Entry> dying_;
    Entry newEntry();
    std::vector<uint64_t> ids_;
    std::deque<std::vector<double>> sweepPoints_;  // one list per nesting level of sequences
    size_t sweepDepth_ = 0;
};

}  // namespace engine
