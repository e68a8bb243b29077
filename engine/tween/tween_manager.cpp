#include "engine/tween/tween_manager.hpp"

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>
#include <string>

#include "engine/core/debug.hpp"
#include "engine/tween/tween_node.hpp"

namespace engine {

namespace {

using tween_detail::Node;
using tween_detail::Step;
using tween_detail::StepOp;

// Durations arrive as floats (0.1f is not 0.1) and frame times are sums of
// doubles, so "reached" allows this much slack; far below a frame.
constexpr double kSnap = 1e-6;
// A loop too short to see (or a zero-length one) could otherwise spin a stage
// for ever; past this many loops in one move the rest are skipped silently.
constexpr int64_t kMaxLoopsPerMove = 1000;
constexpr double kEndless = std::numeric_limits<double>::infinity();

// ---- playhead arithmetic

int64_t effectiveLoops(Node& n) {
    if (n.loops >= 1) return n.loops;
    if (n.loops == 0) return 1;
    if (n.duration > 0) return -1;
    if (!n.reportedEndless) {
        n.reportedEndless = true;
        Debug::log("tween: an endless loop of nothing cannot play; it plays once");
    }
    return 1;
}

double lengthOf(Node& n) {
    const int64_t loops = effectiveLoops(n);
    return loops < 0 ? kEndless : n.delay + static_cast<double>(loops) * n.duration;
}

double elapsedOf(const Node& n) { return n.delayDone + static_cast<double>(n.loop) * n.duration + n.local; }

struct Playhead {
    double delayDone = 0;
    int64_t loop = 0;
    double local = 0;
};

Playhead playheadAt(Node& n, double elapsed) {
    elapsed = std::clamp(elapsed, 0.0, lengthOf(n));
    if (elapsed < n.delay - kSnap) return {elapsed, 0, 0};
    const double rem = std::max(0.0, elapsed - n.delay);
    const int64_t loops = effectiveLoops(n);
    const double d = n.duration;
    if (d <= 0) return {n.delay, loops - 1, 0};
    if (loops > 0 && rem >= static_cast<double>(loops) * d - kSnap) return {n.delay, loops - 1, d};
    const double tol = std::min(kSnap, d * 1e-3);
    const auto k = static_cast<int64_t>(std::floor((rem + tol) / d));
    const double local = std::clamp(rem - static_cast<double>(k) * d, 0.0, d);
    return {n.delay, k, local};
}

void setPlayhead(Node& n, const Playhead& p) {
    n.delayDone = p.delayDone;
    n.loop = p.loop;
    n.local = p.local;
}

bool atEnd(Node& n) {
    const int64_t loops = effectiveLoops(n);
    return loops > 0 && n.delayDone >= n.delay && n.loop >= loops - 1 && n.local >= n.duration;
}

bool loopForward(const Node& n, int64_t loop) { return !(n.loopType == LoopType::Yoyo && loop % 2 == 1); }

// How far through its change a tween's value is at a point of a loop.
float valueFraction(const Node& n, int64_t loop, double local) {
    const double u = n.duration > 0 ? local / n.duration : 1.0;
    const double x = loopForward(n, loop) ? u : 1.0 - u;
    return evaluateEase(n.ease, static_cast<float>(x));
}

// Where on its timeline a sequence is at a point of a loop. Linear is done
// without dividing so step boundaries land exactly where they were placed.
double timelinePos(const Node& s, int64_t loop, double local) {
    const double d = s.duration;
    if (d <= 0) return 0;
    const bool forward = loopForward(s, loop);
    if (s.ease == Ease::Linear) return forward ? local : d - local;
    const double u = local / d;
    const double eased = evaluateEase(s.ease, static_cast<float>(forward ? u : 1.0 - u));
    return std::clamp(static_cast<double>(eased), 0.0, 1.0) * d;
}

void resetLoopCallbacks(Node& s) {
    for (auto& step : s.steps) step.firedThisLoop = false;
}

// Keeps a sequence's step list still while it is being walked; changes made
// meanwhile are applied when the outermost move of it is over.
class BusyScope {
public:
    BusyScope(Node& n, std::function<void(Node&)> flush) : n_(n), flush_(std::move(flush)) { ++n_.busy; }
    ~BusyScope() {
        if (--n_.busy == 0 && !n_.deferred.empty() && !n_.killed) flush_(n_);
    }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

private:
    Node& n_;
    std::function<void(Node&)> flush_;
};

}  // namespace

double tween_detail::sanitizeSeconds(float seconds, const char* what) {
    if (std::isfinite(seconds) && seconds >= 0) return seconds;
    Debug::log(std::string("tween: ") + what + " must be a finite number of seconds, not " + std::to_string(seconds) +
               "; using 0");
    return 0;
}

// ---- installing ---------------------------------------------------------------------

namespace {
constexpr size_t kMostSpareNodes = 1024;
constexpr size_t kNodesUpFront = 128;
}  // namespace

TweenManager::TweenManager(Engine& engine) : System(SystemKind::Tweens), engine_(&engine) {
    // Records for the tweens of a busy scene, made up front: the first time
    // more play at once than ever before then takes nothing from the heap.
    spare_.reserve(kMostSpareNodes);
    for (size_t i = 0; i < kNodesUpFront; ++i) spare_.push_back(newEntry());
    engine.addSystem(*this);
}

TweenManager::~TweenManager() {
    // Only while that engine is alive and still lists this manager: the engine
    // may be gone, or a new one may live at the same address.
    if (Engine::hasCurrent() && &Engine::current() == engine_ && engine_->findSystem<TweenManager>() == this)
        engine_->removeSystem(*this);
    // Callbacks' captures may call back in while they are destroyed: empty the
    // containers first.
    auto nodes = std::move(nodes_);
    nodes_.clear();
    roots_.clear();
    pending_.clear();
}

TweenManager& TweenManager::install(Engine& engine) {
    if (auto* m = engine.findSystem<TweenManager>()) return *m;
    return engine.adoptSystem(std::unique_ptr<TweenManager>(new TweenManager(engine)));
}

TweenManager& TweenManager::current() { return install(Engine::current()); }

TweenManager* TweenManager::find() {
    return Engine::hasCurrent() ? Engine::current().findSystem<TweenManager>() : nullptr;
}

// ---- nodes ----------------------------------------------------------------------------

Node* TweenManager::nodeOf(uint64_t id) {
    TweenManager* m = find();
    return m ? m->live(id) : nullptr;
}

Node* TweenManager::live(uint64_t id) const {
    if (id == 0) return nullptr;
    auto it = nodes_.find(id);
    return it == nodes_.end() || it->second->killed ? nullptr : it->second.get();
}

namespace {
constexpr size_t kSequenceSteps = 8;
}  // namespace

TweenManager::Entry TweenManager::newEntry() {
    // A map entry of its own, so it can be kept for reuse when the tween goes.
    decltype(nodes_) one;
    auto node = std::make_unique<Node>();
    // Records keep the room of their lists when reused: each has room for a
    // sequence of a few steps from the start, so none grows into it later,
    // whichever tweens it happens to serve.
    node->steps.reserve(kSequenceSteps);
    one.emplace(0, std::move(node));
    return one.extract(one.begin());
}

Node& TweenManager::create(bool isSequence) {
    Entry entry;
    if (!spare_.empty()) {
        entry = std::move(spare_.back());
        spare_.pop_back();
    } else {
        entry = newEntry();
    }
    Node& ref = *entry.mapped();
    ref.id = engine_->newId<TweenManager>();
    ref.isSequence = isSequence;
    ref.ease = isSequence ? Ease::Linear : kDefaultEase;
    entry.key() = ref.id;
    nodes_.insert(std::move(entry));
    pending_.push_back(&ref);
    return ref;
}

namespace {
// A dropped record made as new, keeping the capacity of its lists.
void clearForReuse(tween_detail::Node& n) {
    auto steps = std::move(n.steps);
    auto deferred = std::move(n.deferred);
    steps.clear();
    deferred.clear();
    n = tween_detail::Node{};
    n.steps = std::move(steps);
    n.deferred = std::move(deferred);
}
}  // namespace

bool TweenManager::controllable(const Node* n, const char* operation) {
    if (!n) return false;
    if (n->parent) {
        Debug::log(std::string("tween: ") + operation + " ignored on a step of a sequence; the sequence controls it");
        return false;
    }
    return true;
}

TweenHandle TweenManager::add(Handle<GameObject> target, std::unique_ptr<TweenTrack> track, float duration) {
    if (!track) {
        Debug::log("tween: nothing to animate (no track)");
        return {};
    }
    const bool bound = !(target == Handle<GameObject>());
    if (bound && (!target || target->isDestroying())) {
        Debug::log("tween: the target object is destroyed; no tween made");
        return {};
    }
    const double seconds = tween_detail::sanitizeSeconds(duration, "a tween's duration");
    Node& n = create(false);
    n.target = target;
    n.bound = bound;
    n.track = std::move(track);
    n.duration = seconds;
    return TweenHandle(n.id);
}

Sequence TweenManager::makeSequence() { return Sequence(create(true).id); }

template <class F>
void TweenManager::guarded(F&& f) {
    ++depth_;
    try {
        f();
    } catch (const std::exception& e) {
        Debug::logError(std::string("tween: a callback threw: ") + e.what());
    } catch (...) {
        Debug::logError("tween: a callback threw");
    }
    --depth_;
}

bool TweenManager::fire(Node& n, uint64_t epoch, std::function<void()> Node::*which) {
    // A copy: the callback may replace itself or kill its tween while it runs.
    if (std::function<void()> fn = n.*which) guarded(fn);
    return !n.killed && n.epoch == epoch;
}

bool TweenManager::targetLost(Node& n) {
    if (!n.bound) return false;
    GameObject* o = n.target.get();
    if (o && !o->isDestroying()) return false;
    markKilled(n);
    return true;
}

void TweenManager::markKilled(Node& n) {
    if (n.killed) return;
    n.killed = true;
    ++killedSincePurge_;
    for (auto& step : n.steps)
        if (Node* c = live(step.child)) markKilled(*c);
    for (auto& op : n.deferred)
        if (Node* c = live(op.child)) markKilled(*c);
}

// ---- moving the playhead -------------------------------------------------------------

bool TweenManager::goTo(Node& n, double elapsed, Mode mode) {
    if (n.killed) return false;
    return n.isSequence ? goToSequence(n, elapsed, mode) : goToTween(n, elapsed, mode);
}

bool TweenManager::goToTween(Node& n, double elapsed, Mode mode) {
    const uint64_t my = ++n.epoch;
    if (targetLost(n)) return false;
    const Playhead p = playheadAt(n, elapsed);
    if (mode == Mode::Silent) {
        if (!n.started) {
            // Nothing to put back yet; only the delay can be wound back.
            n.delayDone = std::min(n.delayDone, p.delayDone);
            return true;
        }
        setPlayhead(n, p);
        guarded([&] { n.track->apply(valueFraction(n, p.loop, p.local)); });
        if (elapsedOf(n) <= 0) {
            n.started = false;
            n.completed = false;
        }
        return !n.killed && n.epoch == my;
    }
    if (p.delayDone < n.delay) {
        n.delayDone = p.delayDone;
        return true;
    }
    if (!n.started) {
        if (!n.captured) {
            n.captured = true;
            guarded([&] { n.track->capture(); });
        }
        n.started = true;
        n.delayDone = n.delay;
        if (!fire(n, my, &Node::onStart) || targetLost(n)) return false;
    }
    setPlayhead(n, p);
    guarded([&] { n.track->apply(valueFraction(n, p.loop, p.local)); });
    if (n.killed || n.epoch != my) return false;
    if (!fire(n, my, &Node::onUpdate)) return false;
    if (!n.completed && atEnd(n)) {
        n.completed = true;
        if (!fire(n, my, &Node::onComplete)) return false;
        if (!n.parent && n.autoKill) markKilled(n);
    }
    return true;
}

bool TweenManager::goToSequence(Node& n, double elapsed, Mode mode) {
    const uint64_t my = ++n.epoch;
    BusyScope busy(n, [this](Node& s) { flushDeferred(s); });
    const Playhead target = playheadAt(n, elapsed);
    const bool backwards = target.loop < n.loop || (target.loop == n.loop && target.local < n.local);
    if (mode == Mode::Silent || (backwards && n.started)) {
        // Only ever moves what already started; values follow from the timeline position.
        if (!n.started) {
            n.delayDone = std::min(n.delayDone, target.delayDone);
            return true;
        }
        const double from = timelinePos(n, n.loop, n.local);
        const double to = timelinePos(n, target.loop, target.local);
        if (!sweep(n, from, to, false, true)) return false;
        setPlayhead(n, target);
        if (elapsedOf(n) <= 0) {
            n.started = false;
            n.completed = false;
            resetLoopCallbacks(n);
        }
        return true;
    }
    if (target.delayDone < n.delay) {
        n.delayDone = target.delayDone;
        return true;
    }
    if (!n.started) {
        n.started = true;
        setPlayhead(n, {n.delay, 0, 0});
        resetLoopCallbacks(n);
        if (!fire(n, my, &Node::onStart)) return false;
    }
    const double d = n.duration;
    int64_t k = n.loop;
    double l = n.local;
    while (true) {
        const double lEnd = k == target.loop ? target.local : d;
        if (!sweep(n, timelinePos(n, k, l), timelinePos(n, k, lEnd), true, loopForward(n, k))) return false;
        n.loop = k;
        n.local = lEnd;
        if (k >= target.loop) break;
        const double endPos = timelinePos(n, k, d);
        k = target.loop - k > kMaxLoopsPerMove ? target.loop : k + 1;
        l = 0;
        resetLoopCallbacks(n);
        // A restarting loop jumps back to the start of the timeline; a yoyo
        // turns round where it is.
        const double startPos = timelinePos(n, k, 0);
        if (endPos != startPos && !sweep(n, endPos, startPos, false, true)) return false;
        n.loop = k;
        n.local = 0;
    }
    if (n.busy == 1) flushDeferred(n);
    if (!fire(n, my, &Node::onUpdate)) return false;
    if (!n.completed && atEnd(n)) {
        n.completed = true;
        if (!fire(n, my, &Node::onComplete)) return false;
        if (!n.parent && n.autoKill) markKilled(n);
    }
    return true;
}

// Moves a sequence's timeline from one position to another, stopping at every
// step boundary on the way so steps and callbacks happen in timeline order
// however far one frame jumps. Callbacks run when the timeline moves the way
// the loop plays; steps start and complete only when it plays forwards.
bool TweenManager::sweep(Node& seq, double from, double to, bool events, bool loopForward) {
    const uint64_t my = seq.epoch;
    const bool ascending = to >= from;
    const double lo = std::min(from, to);
    const double hi = std::max(from, to);
    if (sweepPoints_.size() <= sweepDepth_) sweepPoints_.emplace_back();
    std::vector<double>& points = sweepPoints_[sweepDepth_];
    points.clear();
    struct Nesting {
        size_t& depth;
        explicit Nesting(size_t& d) : depth(d) { ++depth; }
        ~Nesting() { --depth; }
    } nesting(sweepDepth_);
    auto addInner = [&](double t) {
        if (t > lo && t < hi) points.push_back(t);
    };
    for (const Step& s : seq.steps) {
        addInner(s.at);
        if (s.child) addInner(s.at + s.length);
    }
    if (ascending)
        std::sort(points.begin(), points.end());
    else
        std::sort(points.begin(), points.end(), std::greater<>());
    points.erase(std::unique(points.begin(), points.end()), points.end());
    points.insert(points.begin(), from);
    points.push_back(to);

    const Mode childMode = events && ascending && loopForward ? Mode::Play : Mode::Silent;
    const bool runCallbacks = events && ascending == loopForward;
    const size_t count = seq.steps.size();
    for (const double p : points) {
        for (size_t j = 0; j < count; ++j) {
            Step& s = seq.steps[ascending ? j : count - 1 - j];
            // Within kSnap counts as reached: step times are sums of float durations.
            if (!s.child) {
                if (runCallbacks && !s.firedThisLoop && (ascending ? s.at <= p + kSnap : s.at >= p - kSnap)) {
                    s.firedThisLoop = true;
                    if (std::function<void()> fn = s.callback) guarded(fn);
                    if (seq.killed || seq.epoch != my) return false;
                }
                continue;
            }
            Node* c = live(s.child);
            if (!c) continue;
            const double r = p - s.at;
            if (r >= -kSnap) {
                const double childAt = std::clamp(r, 0.0, s.length);
                if (childMode == Mode::Play) {
                    if (!c->started || elapsedOf(*c) != childAt) goTo(*c, childAt, Mode::Play);
                } else if (c->started) {
                    goTo(*c, childAt, Mode::Silent);
                }
            } else if (!ascending && c->started) {
                goTo(*c, 0, Mode::Silent);
            }
            if (seq.killed || seq.epoch != my) return false;
        }
    }
    return true;
}

void TweenManager::advanceRoot(Node& n, double dt) {
    if (n.killed || n.parent) return;
    // Checked even when paused, so a paused tween of a destroyed object is let go.
    if (targetLost(n) || n.paused || n.completed) return;
    if (n.started && dt <= 0) return;
    n.stepped = true;
    double remaining = dt;
    // Usually one pass. More only when a sequence's own callback extended it
    // just as it reached its end: the rest of the frame goes into the new steps.
    for (int pass = 0; pass < 4; ++pass) {
        const double length = lengthOf(n);
        const double from = elapsedOf(n);
        double want = from + remaining;
        if (want >= length - kSnap) want = length;
        const double durationBefore = n.duration;
        if (!goTo(n, want, Mode::Play)) return;
        remaining = from + remaining - want;
        if (remaining <= 0 || n.killed || n.paused || n.completed || n.duration <= durationBefore) return;
    }
}

// ---- operations --------------------------------------------------------------------------

void TweenManager::completeNode(Node& n) {
    if (n.completed || n.killed) return;
    // An endless loop finishes the loop it is in.
    if (effectiveLoops(n) < 0)
        n.loops = static_cast<int>(std::min<int64_t>(n.loop + 1, std::numeric_limits<int>::max()));
    goTo(n, lengthOf(n), Mode::Play);
}

void TweenManager::kill(Node& n, bool complete) {
    if (n.killed) return;
    if (complete) completeNode(n);
    markKilled(n);
}

void TweenManager::rewind(Node& n) {
    goTo(n, 0, Mode::Silent);
    if (n.killed) return;
    n.paused = true;
    n.completed = false;
}

void TweenManager::addStep(Node& seq, StepOp op) {
    if (op.child) {
        Node* c = live(op.child);
        const char* refusal = nullptr;
        if (!c)
            refusal = "a dead tween";
        else if (c == &seq)
            refusal = "a sequence to itself";
        else if (c->parent)
            refusal = "a tween that is already in a sequence";
        else if (c->started || c->stepped)
            refusal = "a tween that has already played on its own";
        if (refusal) {
            Debug::log(std::string("tween: cannot add ") + refusal + " to a sequence; ignored");
            return;
        }
        c->parent = &seq;
        if (c->loops < 0) {
            Debug::log("tween: an endless loop inside a sequence plays once");
            c->loops = 1;
        }
    }
    if (seq.busy > 0)
        seq.deferred.push_back(std::move(op));
    else
        applyStep(seq, op);
}

void TweenManager::applyStep(Node& seq, const StepOp& op) {
    using Kind = StepOp::Kind;
    auto place = [&](Step step) {
        auto at = std::upper_bound(seq.steps.begin(), seq.steps.end(), step.at,
                                   [](double t, const Step& s) { return t < s.at; });
        seq.lastStepAt = step.at;
        seq.duration = std::max(seq.duration, step.at + step.length);
        seq.steps.insert(at, std::move(step));
    };
    switch (op.kind) {
        case Kind::Append:
        case Kind::Join:
        case Kind::Insert: {
            Node* c = live(op.child);
            if (!c) return;
            const double at = op.kind == Kind::Append ? seq.duration
                              : op.kind == Kind::Join ? seq.lastStepAt
                                                      : op.seconds;
            place({at, lengthOf(*c), op.child, {}, false});
            break;
        }
        case Kind::Interval:
            seq.lastStepAt = seq.duration;
            seq.duration += op.seconds;
            break;
        case Kind::Prepend:
            for (auto& s : seq.steps) s.at += op.seconds;
            seq.lastStepAt += op.seconds;
            seq.duration += op.seconds;
            break;
        case Kind::Callback:
        case Kind::InsertCallback:
            place({op.kind == Kind::Callback ? seq.duration : op.seconds, 0, 0, op.callback, false});
            break;
    }
    // A finished sequence that was kept alive plays on into what was added.
    if (seq.completed && !seq.parent) {
        seq.completed = false;
        seq.paused = false;
    }
}

void TweenManager::flushDeferred(Node& seq) {
    auto ops = std::move(seq.deferred);
    seq.deferred.clear();
    for (auto& op : ops) applyStep(seq, op);
}

// ---- the stage -------------------------------------------------------------------------------

void TweenManager::onAfterRoutines(double gameDt) {
    double dt = gameDt;
    if (!std::isfinite(dt) || dt < 0) {
        if (!reportedBadDt_) Debug::log("tween: the frame's game time is " + std::to_string(gameDt) + "; tweens hold");
        reportedBadDt_ = true;
        dt = 0;
    } else {
        reportedBadDt_ = false;
    }
    purge();
    for (Node* n : pending_)
        if (!n->killed && !n->parent) roots_.push_back(n);
    pending_.clear();
    inStage_ = true;
    // Tweens made during the stage wait in pending_ for the next one.
    const size_t count = roots_.size();
    for (size_t i = 0; i < count; ++i) advanceRoot(*roots_[i], dt);
    inStage_ = false;
    purge();
}

void TweenManager::onSceneUnload() { killAll(false); }

void TweenManager::killAll(bool complete) {
    std::vector<uint64_t> ids;
    ids.reserve(roots_.size() + pending_.size());
    for (Node* n : roots_) ids.push_back(n->id);
    for (Node* n : pending_) ids.push_back(n->id);
    for (uint64_t id : ids)
        if (Node* n = live(id); n && !n->parent) kill(*n, complete);
    purge();
}

// The id list a walk fills; a walk started from inside another (by a
// callback) gets a fresh one.
std::vector<uint64_t> TweenManager::takeIds() {
    std::vector<uint64_t> ids = std::move(ids_);
    ids.clear();
    return ids;
}

void TweenManager::giveIds(std::vector<uint64_t> ids) {
    if (ids.capacity() > ids_.capacity()) ids_ = std::move(ids);
}

void TweenManager::purge() {
    if (depth_ > 0 || inStage_ || killedSincePurge_ == 0) return;
    killedSincePurge_ = 0;
    std::vector<Entry> dead = std::move(dying_);
    dead.clear();
    for (auto it = nodes_.begin(); it != nodes_.end();) {
        const auto next = std::next(it);
        if (it->second->killed) dead.push_back(nodes_.extract(it));
        it = next;
    }
    auto gone = [](Node* n) { return n->killed || n->parent; };
    std::erase_if(roots_, gone);
    std::erase_if(pending_, gone);
    // The dead are cleared last, once nothing names them: destroying a
    // callback's captures may run code that makes or kills tweens.
    for (Entry& e : dead) clearForReuse(*e.mapped());
    for (Entry& e : dead)
        if (spare_.size() < kMostSpareNodes) spare_.push_back(std::move(e));
    dead.clear();
    if (dead.capacity() > dying_.capacity()) dying_ = std::move(dead);
}

int TweenManager::killTweensOf(Handle<GameObject> target, bool complete) {
    if (target == Handle<GameObject>()) return 0;
    std::vector<uint64_t> ids = takeIds();
    for (auto& [id, n] : nodes_)
        if (!n->killed && n->bound && n->target == target) ids.push_back(id);
    std::sort(ids.begin(), ids.end());  // in the order they were made
    int killed = 0;
    for (uint64_t id : ids)
        if (Node* n = live(id)) {
            kill(*n, complete);
            ++killed;
        }
    giveIds(std::move(ids));
    purge();
    return killed;
}

int TweenManager::rewindTweensOf(Handle<GameObject> target) {
    if (target == Handle<GameObject>()) return 0;
    std::vector<uint64_t> ids = takeIds();
    for (auto& [id, n] : nodes_)
        if (!n->killed && !n->parent && n->bound && n->target == target) ids.push_back(id);
    std::sort(ids.begin(), ids.end());
    int rewound = 0;
    for (uint64_t id : ids)
        if (Node* n = live(id); n && !targetLost(*n)) {
            rewind(*n);
            ++rewound;
        }
    giveIds(std::move(ids));
    return rewound;
}

bool TweenManager::isTweening(Handle<GameObject> target) {
    if (target == Handle<GameObject>()) return false;
    for (auto& [id, n] : nodes_)
        if (!n->killed && n->bound && n->target == target && !targetLost(*n) && !n->completed) return true;
    return false;
}

size_t TweenManager::activeCount() const {
    size_t count = 0;
    for (auto& [id, n] : nodes_)
        if (!n->killed && !n->parent) ++count;
    return count;
}

}  // namespace engine
