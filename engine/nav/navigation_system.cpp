#include "engine/nav/navigation_system.hpp"

#include <DetourCommon.h>
#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>

#include "engine/core/debug.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/scene.hpp"
#include "engine/nav/nav_mesh_geometry.hpp"
#include "engine/nav/nav_mesh_source.hpp"

namespace engine {

namespace {

// Arrival needs some slack: Detour slows an agent in proportion to the
// distance left, so it creeps towards the exact point for ever.
constexpr float kArriveSlack = 0.05f;
// Slower than this the agent keeps its facing rather than turn with jitter.
constexpr float kTurnMinSpeed = 0.1f;
constexpr int kMaxRemainingCorners = 64;
// Farther than this from where the crowd last put it, game code moved the object.
constexpr float kMovedByGame = 1e-3f;
// Blocked: making way towards the next corner at under this share of its top
// speed, for kStallTime.
constexpr float kStallSpeed = 0.5f;
constexpr float kStallTime = 0.5f;
// cos 60°: a neighbour within this of the direction of the goal is in the way.
constexpr float kInTheWay = 0.5f;
// Bodies this much apart still count as touching, for joining a group at its goal.
constexpr float kTouchSlack = 0.1f;
// The crowd's obstacle-avoidance parameter slots, one per quality.
constexpr unsigned char kFullAvoidance = 0;
constexpr unsigned char kReducedAvoidance = 1;
static_assert(kReducedAvoidance < DT_CROWD_MAX_OBSTAVOIDANCE_PARAMS);
// Re-plans sent to the crowd in one frame: every agent's within this many
// frames, and never fewer than the minimum (so a handful of agents never wait).
constexpr int kMinReplansPerFrame = 8;
constexpr size_t kReplanSpreadFrames = 16;
// How many frames apart a far agent's line of sight to the focus is looked at
// again (agents take turns, so the looks spread over the frames).
constexpr uint64_t kSightEveryFrames = 8;
constexpr unsigned char kUpdateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OBSTACLE_AVOIDANCE | DT_CROWD_SEPARATION |
                                       DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO;

bool finite(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

std::string describe(const Vec3& v) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "(%g, %g, %g)", static_cast<double>(v.x), static_cast<double>(v.y),
                  static_cast<double>(v.z));
    return buf;
}

std::string nameOf(const NavMeshAgent& a) { return "navmesh agent " + a.gameObject().path(); }

Vec3 toVec(const float* p) { return {p[0], p[1], p[2]}; }

float sanitized(float v, float lo, float fallback, bool& bad) {
    if (std::isfinite(v) && v >= lo) return v;
    bad = true;
    return fallback;
}

// Metres along the agent's path to the end of its corridor.
float pathDistance(const dtCrowdAgent& ag, const dtNavMeshQuery& query) {
    const float* target = ag.corridor.getTarget();
    if (ag.ncorners == 0) return dtVdist(ag.npos, target);
    float total = 0;
    const float* at = ag.npos;
    if (ag.cornerFlags[ag.ncorners - 1] & DT_STRAIGHTPATH_END) {
        for (int i = 0; i < ag.ncorners; ++i) {
            total += dtVdist(at, &ag.cornerVerts[3 * i]);
            at = &ag.cornerVerts[3 * i];
        }
        return total;
    }
    // The end is beyond the corners the crowd looks ahead to: straighten the whole corridor.
    float corners[kMaxRemainingCorners * 3];
    int n = 0;
    query.findStraightPath(ag.corridor.getPos(), target, ag.corridor.getPath(), ag.corridor.getPathCount(), corners,
                           nullptr, nullptr, &n, kMaxRemainingCorners);
    at = ag.corridor.getPos();
    for (int i = 0; i < n; ++i) {
        total += dtVdist(at, &corners[3 * i]);
        at = &corners[3 * i];
    }
    // Past the buffer, the rest counts as a straight line: a lower bound.
    if (n == kMaxRemainingCorners) total += dtVdist(at, target);
    return total;
}

}  // namespace

// ---- installing -------------------------------------------------------------------

void NavigationSystem::CrowdFree::operator()(dtCrowd* c) const { dtFreeCrowd(c); }

NavigationSystem::NavigationSystem(Engine& engine) : System(SystemKind::Navigation), engine_(&engine) { engine.addSystem(*this); }

NavigationSystem::~NavigationSystem() {
    // Only while that engine is alive and still lists this system: the engine
    // may be gone, or a new one may live at the same address.
    if (Engine::hasCurrent() && &Engine::current() == engine_ && engine_->findSystem<NavigationSystem>() == this) {
        engine_->removeSystem(*this);
        for (auto& h : agents_)
            if (NavMeshAgent* a = h.get()) {
                a->crowdIndex_ = -1;
                a->attached_ = false;
            }
    }
    // The crowd points into the mesh: it goes first.
    crowd_.reset();
    mesh_.reset();
}

NavigationSystem& NavigationSystem::install(Engine& engine) {
    if (auto* s = engine.findSystem<NavigationSystem>()) return *s;
    auto& system = engine.adoptSystem(std::unique_ptr<NavigationSystem>(new NavigationSystem(engine)));
    // Agents of a scene loaded before the system existed join it now.
    for (NavMeshAgent* a : engine.scene().findObjectsOfType<NavMeshAgent>())
        if (a->isActiveAndEnabled()) system.attach(*a);
    return system;
}

NavigationSystem* NavigationSystem::get() {
    return Engine::hasCurrent() ? Engine::current().findSystem<NavigationSystem>() : nullptr;
}

// ---- building -----------------------------------------------------------------------

void NavigationSystem::rebuild() { buildWanted_ = true; }

void NavigationSystem::useBakedNavMesh(int buildIndex, BakedNavMesh baked) { baked_[buildIndex] = std::move(baked); }

void NavigationSystem::sourceEnabled() {
    if (!mesh_) {
        buildWanted_ = true;
    } else if (!reportedLateSource_) {
        reportedLateSource_ = true;
        Debug::log("navmesh: a source was enabled after the navmesh was built; rebuild() takes it in");
    }
}

void NavigationSystem::onInputStage() {
    if (scanPending_) {
        scanPending_ = false;
        if (!mesh_)
            for (NavMeshSource* s : engine_->scene().findObjectsOfType<NavMeshSource>())
                if (s->isActiveAndEnabled()) {
                    buildWanted_ = true;
                    break;
                }
        if (!buildWanted_ && !mesh_) dropPendingDestinations("this scene has no navmesh sources");
    }
    if (buildWanted_) {
        buildWanted_ = false;
        buildNow();
    }
}

void NavigationSystem::buildNow() {
    const auto started = std::chrono::steady_clock::now();
    lastNearest_ = {};
    Scene& scene = engine_->scene();
    NavMeshGeometry geometry;
    for (NavMeshSource* s : scene.findObjectsOfType<NavMeshSource>())
        if (s->isActiveAndEnabled()) s->appendTo(geometry);

    // On a rebuild, agents leave the old crowd and rejoin the new one where
    // they stand, still bound for their destinations.
    for (auto& h : agents_)
        if (NavMeshAgent* a = h.get(); a && a->crowdIndex_ >= 0) {
            if (a->hasDestination_ && !a->arrived_) {
                a->pendingDestination_ = true;
                a->requested_ = a->destination_;
            }
            leave(*a);
        }
    dropMeshAndCrowd();
    reportedLateSource_ = false;

    BuildReport report;
    report.buildIndex = scene.buildIndex();
    report.triangles = geometry.triangleCount();
    report.fingerprint = geometry.empty() ? 0 : geometry.fingerprint(buildSettings);
    if (geometry.empty()) {
        Debug::logError("navmesh: scene " + std::to_string(report.buildIndex) + ": its sources hold no usable triangles");
        lastBuild_ = report;
        dropPendingDestinations("the navmesh could not be built");
        return;
    }
    const uint64_t fingerprint = report.fingerprint;
    auto cached = cache_.find(report.buildIndex);
    if (cached != cache_.end() && cached->second.fingerprint == fingerprint) {
        mesh_ = NavMesh::fromTileData(cached->second.data);
        report.fromCache = mesh_ != nullptr;
    }
    if (auto baked = baked_.find(report.buildIndex); !mesh_ && baked != baked_.end()) {
        if (baked->second.fingerprint == fingerprint) {
            mesh_ = NavMesh::fromTileData(baked->second.tile);
            report.fromBaked = mesh_ != nullptr;
        } else {
            Debug::log("navmesh: scene " + std::to_string(report.buildIndex) +
                       ": its baked navmesh was made from other sources or settings; building it afresh");
        }
        // Used or not, it is done with: the cache keeps whatever this build makes.
        if (mesh_) cache_[report.buildIndex] = {fingerprint, mesh_->tileData()};
        baked_.erase(baked);
    }
    if (!mesh_) {
        mesh_ = NavMesh::build(geometry, buildSettings);
        // One entry per scene: a level whose geometry changed replaces its old mesh.
        if (mesh_) cache_[report.buildIndex] = {fingerprint, mesh_->tileData()};
    }
    report.milliseconds = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
    if (!mesh_) {
        lastBuild_ = report;
        dropPendingDestinations("the navmesh could not be built");
        return;
    }
    report.succeeded = true;
    report.polygons = mesh_->polygonCount();
    lastBuild_ = report;
    char line[160];
    std::snprintf(line, sizeof line, "navmesh: scene %d: %s (%d polygons) in %.2f ms", report.buildIndex,
                  report.fromBaked   ? "loaded its baked navmesh"
                  : report.fromCache ? "loaded its cached navmesh"
                                     : "built its navmesh", report.polygons,
                  report.milliseconds);
    Debug::log(line);

    dtCrowd* crowd = dtAllocCrowd();
    // Sizes the crowd's neighbour grid (cells of three times this) and its
    // placement search: agents of about the build radius suit it best.
    const float maxAgentRadius = std::max(0.1f, buildSettings.agentRadius);
    if (!crowd || !crowd->init(kMaxAgents, maxAgentRadius, &mesh_->detourMesh())) {
        dtFreeCrowd(crowd);
        Debug::logError("navmesh: Detour could not make the crowd; agents stay put");
        return;
    }
    crowd_.reset(crowd);
    replansLeft_ = replanBudget();
    // Fine adaptive sampling (7 directions, 3 rings, 3 refinements) and a
    // strong dislike of near collisions: in a crowd of 200 this is what keeps
    // bodies from being squeezed into each other.
    dtObstacleAvoidanceParams avoidance = *crowd_->getObstacleAvoidanceParams(0);
    avoidance.velBias = 0.5f;
    avoidance.adaptiveDivs = 7;
    avoidance.adaptiveRings = 2;
    avoidance.adaptiveDepth = 2;
    avoidance.weightToi = 4.0f;
    crowd_->setObstacleAvoidanceParams(kFullAvoidance, &avoidance);
    // Far from the player a coarse choice of directions is enough: nobody
    // sees a far Grisk brush a neighbour.
    avoidance.adaptiveDivs = 5;
    avoidance.adaptiveRings = 2;
    avoidance.adaptiveDepth = 1;
    crowd_->setObstacleAvoidanceParams(kReducedAvoidance, &avoidance);
    for (auto& h : agents_)
        if (NavMeshAgent* a = h.get()) join(*a);
}

void NavigationSystem::dropMeshAndCrowd() {
    crowd_.reset();  // it points into the mesh
    mesh_.reset();
    lastNearest_ = {};
}

void NavigationSystem::dropPendingDestinations(const char* why) {
    for (auto& h : agents_)
        if (NavMeshAgent* a = h.get(); a && a->pendingDestination_ && a->crowdIndex_ < 0) {
            a->pendingDestination_ = false;
            Debug::logError(nameOf(*a) + ": destination dropped: " + why);
        }
}

void NavigationSystem::onSceneUnload() {
    for (auto& h : agents_)
        if (NavMeshAgent* a = h.get()) {
            a->crowdIndex_ = -1;
            a->attached_ = false;
            a->pendingDestination_ = false;
            a->hasDestination_ = false;
        }
    agents_.clear();
    dropMeshAndCrowd();
    scanPending_ = true;
    buildWanted_ = false;
    reportedLateSource_ = false;
}

int NavigationSystem::replanBudget() const {
    return std::max(kMinReplansPerFrame, static_cast<int>(agents_.size() / kReplanSpreadFrames));
}

int NavigationSystem::activeAgentCount() const {
    if (!crowd_) return 0;
    int n = 0;
    for (int i = 0; i < crowd_->getAgentCount(); ++i)
        if (crowd_->getAgent(i)->active) ++n;
    return n;
}

// ---- agents in and out ------------------------------------------------------------------

void NavigationSystem::attach(NavMeshAgent& a) {
    if (a.attached_) return;
    a.attached_ = true;
    agents_.push_back(Handle<NavMeshAgent>(a));
    join(a);
}

void NavigationSystem::detach(NavMeshAgent& a) {
    if (!a.attached_) return;
    leave(a);
    std::erase(agents_, Handle<NavMeshAgent>(a));
    a.attached_ = false;
    a.pendingDestination_ = false;
    a.hasDestination_ = false;
    a.arrived_ = false;
}

void NavigationSystem::join(NavMeshAgent& a) {
    if (!crowd_ || a.crowdIndex_ >= 0) return;
    const Vec3 at = a.transform().position();
    dtPolyRef ref = 0;
    float nearest[3];
    if (finite(at))
        mesh_->query().findNearestPoly(&at.x, NavMesh::kPathEndSearch, &mesh_->filter(), &ref, nearest);
    if (!ref) {
        Debug::logError(nameOf(a) + " at " + describe(at) + " is not close enough to the navmesh to join it");
        if (finite(at)) a.written_ = at;  // tried here; again when it moves
        return;
    }
    const dtCrowdAgentParams params = parametersOf(a);
    const int index = crowd_->addAgent(nearest, &params);
    if (index < 0) {
        Debug::logError(nameOf(a) + ": the crowd is full (" + std::to_string(kMaxAgents) + " agents)");
        return;
    }
    a.crowdIndex_ = index;
    a.written_ = toVec(nearest);
    a.transform().setPosition(a.written_);
    if (a.pendingDestination_) {
        a.pendingDestination_ = false;
        request(a, a.requested_);
    }
}

void NavigationSystem::leave(NavMeshAgent& a) {
    if (crowd_ && a.crowdIndex_ >= 0) crowd_->removeAgent(a.crowdIndex_);
    a.crowdIndex_ = -1;
}

dtCrowdAgentParams NavigationSystem::parametersOf(NavMeshAgent& a) {
    bool bad = false;
    NavMeshAgent::Sent s;
    s.speed = sanitized(a.speed, 0, 0, bad);
    s.acceleration = sanitized(a.acceleration, 0, 0, bad);
    s.radius = sanitized(a.radius, 0, 0, bad);
    s.height = sanitized(a.height, 1e-3f, 2.0f, bad);
    s.stopped = a.isStopped;
    s.quality = a.quality_;
    if (bad && !a.reportedBadValues_) {
        a.reportedBadValues_ = true;
        Debug::logError(nameOf(a) + ": speed, acceleration and radius must be finite and >= 0, height > 0");
    }
    a.sent_ = s;
    dtCrowdAgentParams p{};
    p.radius = s.radius;
    p.height = s.height;
    p.maxAcceleration = s.acceleration;
    // A stopped agent keeps its corridor; with no speed it just brakes. So
    // does a pressed one: wanting no speed, it leaves the bodies ahead be.
    p.maxSpeed = s.stopped || s.quality == AvoidanceQuality::Pressed ? 0 : s.speed;
    // Neighbours and walls this near count. Detour takes at most 32 agents
    // from its grid around this range and keeps the 6 nearest: a wider range
    // in a dense crowd can leave a touching neighbour out, and bodies then
    // pass into each other.
    p.collisionQueryRange = std::max(s.radius * 3.0f, 0.5f);
    p.pathOptimizationRange = std::max(s.radius * 30.0f, 1.0f);
    p.separationWeight = 2.0f;
    p.updateFlags = kUpdateFlags;
    p.obstacleAvoidanceType = s.quality == AvoidanceQuality::Full ? kFullAvoidance : kReducedAvoidance;
    if (s.quality != AvoidanceQuality::Full) p.updateFlags &= ~DT_CROWD_OPTIMIZE_TOPO;
    if (s.quality == AvoidanceQuality::None || s.quality == AvoidanceQuality::Pressed)
        p.updateFlags &= ~DT_CROWD_OBSTACLE_AVOIDANCE;
    p.userData = &a;  // valid while it is in the crowd: leaving removes it
    return p;
}

void NavigationSystem::syncParameters(NavMeshAgent& a) {
    const NavMeshAgent::Sent before = a.sent_;
    const dtCrowdAgentParams p = parametersOf(a);
    if (!(a.sent_ == before)) crowd_->updateAgentParameters(a.crowdIndex_, &p);
}

// ---- destinations ------------------------------------------------------------------------

bool NavigationSystem::setDestination(NavMeshAgent& a, const Vec3& target) {
    if (!finite(target)) {
        Debug::logError(nameOf(a) + ": destination " + describe(target) + " is not finite");
        return false;
    }
    if (!a.attached_) {
        Debug::logError(nameOf(a) + ": cannot take a destination while disabled");
        return false;
    }
    if (a.crowdIndex_ < 0) {
        if (!mesh_ && buildPending()) {
            // Joins when the mesh is built, and heads there then.
            a.pendingDestination_ = true;
            a.requested_ = target;
            return true;
        }
        Debug::logError(nameOf(a) + (mesh_ ? ": is not on the navmesh" : ": this scene has no navmesh"));
        return false;
    }
    return request(a, target);
}

bool NavigationSystem::request(NavMeshAgent& a, const Vec3& target) {
    if (!lastNearest_.known || lastNearest_.point != target) {
        dtPolyRef found = 0;
        lastNearest_ = {true, target, 0, {}};
        mesh_->query().findNearestPoly(&target.x, NavMeshAgent::kDestinationSearch, &mesh_->filter(), &found,
                                       &lastNearest_.nearest.x);
        lastNearest_.ref = found;
    }
    const auto ref = static_cast<dtPolyRef>(lastNearest_.ref);
    const float* nearest = &lastNearest_.nearest.x;
    // A new target for an agent under way (or standing where it arrived) is a
    // re-plan; one that has just joined the crowd has no path to keep.
    const bool replan = ref && a.hasDestination_ &&
                        (a.arrived_ || crowd_->getAgent(a.crowdIndex_)->targetState != DT_CROWDAGENT_TARGET_NONE);
    if (replan && ((a.far_ && crowdTime_ - a.lastPlanned_ < quality.farReplanSeconds) || replansLeft_ <= 0)) {
        // It keeps its path a while longer: a far agent until its next
        // re-plan, any other until a later frame has room for it. A horde
        // whose routines all ask in one frame is planned over several.
        a.replanPending_ = true;
        a.replanTarget_ = toVec(nearest);
        return true;
    }
    if (replan) --replansLeft_;
    a.replanPending_ = false;
    a.lastPlanned_ = crowdTime_;
    if (!ref || !crowd_->requestMoveTarget(a.crowdIndex_, ref, nearest)) {
        Debug::logError(nameOf(a) + ": destination " + describe(target) + " is off the navmesh");
        return false;
    }
    a.destination_ = toVec(nearest);
    a.hasDestination_ = true;
    a.arrived_ = false;
    a.stalledFor_ = 0;
    return true;
}

void NavigationSystem::resetPath(NavMeshAgent& a) {
    a.pendingDestination_ = false;
    a.replanPending_ = false;
    a.hasDestination_ = false;
    a.arrived_ = false;
    if (crowd_ && a.crowdIndex_ >= 0) crowd_->resetMoveTarget(a.crowdIndex_);
}

bool NavigationSystem::hasPath(const NavMeshAgent& a) const {
    return crowd_ && a.crowdIndex_ >= 0 && a.hasDestination_ && !a.arrived_ &&
           crowd_->getAgent(a.crowdIndex_)->targetState == DT_CROWDAGENT_TARGET_VALID;
}

bool NavigationSystem::pathPending(const NavMeshAgent& a) const {
    if (a.crowdIndex_ < 0 || !crowd_) return a.pendingDestination_;
    if (!a.hasDestination_ || a.arrived_) return false;
    const unsigned char s = crowd_->getAgent(a.crowdIndex_)->targetState;
    return s == DT_CROWDAGENT_TARGET_REQUESTING || s == DT_CROWDAGENT_TARGET_WAITING_FOR_QUEUE ||
           s == DT_CROWDAGENT_TARGET_WAITING_FOR_PATH;
}

float NavigationSystem::remainingDistance(const NavMeshAgent& a) const {
    if (a.crowdIndex_ < 0 || !crowd_)
        return a.pendingDestination_ ? glm::distance(a.transform().position(), a.requested_) : 0.0f;
    if (!a.hasDestination_) return 0;
    const dtCrowdAgent& ag = *crowd_->getAgent(a.crowdIndex_);
    if (a.arrived_ || ag.targetState != DT_CROWDAGENT_TARGET_VALID) return glm::distance(toVec(ag.npos), a.destination_);
    return pathDistance(ag, mesh_->query());
}

Vec3 NavigationSystem::velocity(const NavMeshAgent& a) const {
    if (!crowd_ || a.crowdIndex_ < 0) return {0, 0, 0};
    return toVec(crowd_->getAgent(a.crowdIndex_)->vel);
}

bool NavigationSystem::warp(NavMeshAgent& a, const Vec3& position) {
    if (!finite(position)) {
        Debug::logError(nameOf(a) + ": cannot warp to " + describe(position));
        return false;
    }
    if (!a.attached_) {
        Debug::logError(nameOf(a) + ": cannot warp while disabled");
        return false;
    }
    if (!mesh_) {
        if (!buildPending()) {
            Debug::logError(nameOf(a) + ": cannot warp: this scene has no navmesh");
            return false;
        }
        a.transform().setPosition(position);  // joins there once the mesh exists
        return true;
    }
    dtPolyRef ref = 0;
    float nearest[3];
    mesh_->query().findNearestPoly(&position.x, NavMesh::kPathEndSearch, &mesh_->filter(), &ref, nearest);
    if (!ref) {
        Debug::logError(nameOf(a) + ": cannot warp to " + describe(position) + ", off the navmesh");
        return false;
    }
    if (a.hasDestination_ && !a.arrived_) {
        a.pendingDestination_ = true;
        a.requested_ = a.destination_;
    }
    leave(a);
    a.transform().setPosition(toVec(nearest));
    join(a);
    return a.crowdIndex_ >= 0;
}

// ---- the frame ------------------------------------------------------------------------------

void NavigationSystem::onAfterRoutines(double gameDt) {
    if (!crowd_) return;
    if (!std::isfinite(gameDt)) {
        if (!reportedBadDt_) Debug::logError("navmesh: the frame's game time is not finite; the crowd waits");
        reportedBadDt_ = true;
        return;
    }
    // Time scale 0 (a pause) freezes every agent where it is.
    if (gameDt <= 0) return;
    const float dt = static_cast<float>(gameDt);

    std::erase_if(agents_, [](const Handle<NavMeshAgent>& h) { return !h; });
    crowdTime_ += dt;
    ++crowdFrames_;
    const GameObject* focusObject = quality.focus.get();
    const Vec3 focusAt = focusObject ? focusObject->transform().position() : Vec3(0);
    const Vec3* focus = focusObject && finite(focusAt) ? &focusAt : nullptr;
    viewCos_ = 2;
    if (focus && quality.viewHalfAngle > 0 && quality.viewHalfAngle < 180) {
        const Vec3 f = focusObject->transform().forward();
        const float len = std::sqrt(f.x * f.x + f.z * f.z);
        if (len > 1e-4f) {
            viewForward_ = Vec3(f.x / len, 0, f.z / len);
            viewCos_ = std::cos(glm::radians(quality.viewHalfAngle));
        }
    }
    // Waiting re-plans go out in this order: starting elsewhere each frame,
    // none waits behind the same agents for ever.
    const size_t first = agents_.empty() ? 0 : static_cast<size_t>(crowdFrames_ % agents_.size());
    for (size_t k = 0; k < agents_.size(); ++k) {
        const size_t i = (first + k) % agents_.size();
        NavMeshAgent* a = agents_[i].get();
        chooseQuality(*a, focus, i);
        const Vec3 at = a->transform().position();
        if (a->crowdIndex_ < 0) {
            // It stood off the mesh: it joins once game code moves it near enough.
            if (glm::distance(at, a->written_) > kMovedByGame) join(*a);
            continue;
        }
        // Game code moved the object: the agent goes there.
        // (The tolerance absorbs the round trip through a parent's matrix.)
        if (glm::distance(at, a->written_) > kMovedByGame && !warp(*a, at)) a->transform().setPosition(a->written_);
        if (a->crowdIndex_ >= 0) syncParameters(*a);
    }
    crowd_->update(dt, nullptr);
    for (size_t i = 0; i < agents_.size(); ++i)
        if (NavMeshAgent* a = agents_[i].get(); a->crowdIndex_ >= 0) afterUpdate(*a, dt);
    replansLeft_ = replanBudget();
}

void NavigationSystem::chooseQuality(NavMeshAgent& a, const Vec3* focus, size_t index) {
    a.far_ = false;
    if (!focus) {
        a.quality_ = AvoidanceQuality::Full;
    } else {
        const Vec3 at = a.transform().position();
        const float dx = at.x - focus->x, dz = at.z - focus->z;
        const float near = quality.nearDistance;
        const float d2 = dx * dx + dz * dz;
        if (!(d2 > near * near)) {
            const bool behind = viewCos_ <= 1 && d2 > kAlwaysInView * kAlwaysInView &&
                                dx * viewForward_.x + dz * viewForward_.z < viewCos_ * std::sqrt(d2);
            a.quality_ = a.pressed_ ? AvoidanceQuality::Pressed
                         : behind   ? AvoidanceQuality::Reduced
                                    : AvoidanceQuality::Full;
            a.seenFromFocus_ = true;
        } else {
            // Fresh when it has just gone far, then in turns.
            if (a.quality_ == AvoidanceQuality::Full || a.quality_ == AvoidanceQuality::Pressed ||
                (crowdFrames_ + index) % kSightEveryFrames == 0)
                a.seenFromFocus_ = seesAlongMesh(*focus, at);
            a.quality_ = a.seenFromFocus_ ? AvoidanceQuality::Reduced : AvoidanceQuality::None;
            a.far_ = true;
        }
    }
    // Came near (or its re-plan is due) with a target waiting: it heads there now.
    if (a.replanPending_ && a.crowdIndex_ >= 0 && (!a.far_ || crowdTime_ - a.lastPlanned_ >= quality.farReplanSeconds))
        request(a, a.replanTarget_);
}

bool NavigationSystem::seesAlongMesh(const Vec3& from, const Vec3& to) const {
    dtPolyRef start = 0;
    float nearest[3];
    mesh_->query().findNearestPoly(&from.x, NavMeshAgent::kDestinationSearch, &mesh_->filter(), &start, nearest);
    if (!start) return false;
    float t = 0;
    float normal[3];
    int visited = 0;
    dtPolyRef path[1];
    const dtStatus status =
        mesh_->query().raycast(start, nearest, &to.x, &mesh_->filter(), &t, normal, path, &visited, 1);
    // FLT_MAX: the ray left the start polygon's neighbourhood without meeting an edge of the mesh.
    return dtStatusSucceed(status) && t >= 1.0f;
}

bool NavigationSystem::joinsArrivedGroup(const NavMeshAgent& a, const dtCrowdAgent& ag) {
    // Touching an agent that arrived at about the same destination and stands nearer to it.
    const float mine = glm::distance(toVec(ag.npos), a.destination_);
    for (int i = 0; i < ag.nneis; ++i) {
        const dtCrowdAgent& other = *crowd_->getAgent(ag.neis[i].idx);
        const auto* b = static_cast<const NavMeshAgent*>(other.params.userData);
        if (!other.active || !b || !b->arrived_) continue;
        const float touching = ag.params.radius + other.params.radius + kTouchSlack;
        if (ag.neis[i].dist > touching * touching) continue;  // Detour keeps it squared
        if (glm::distance(b->destination_, a.destination_) > touching) continue;
        // And in the way: within 60° of the direction of the goal.
        const float tx = other.npos[0] - ag.npos[0], tz = other.npos[2] - ag.npos[2];
        const float gx = a.destination_.x - ag.npos[0], gz = a.destination_.z - ag.npos[2];
        const float tl = std::sqrt(tx * tx + tz * tz), gl = std::sqrt(gx * gx + gz * gz);
        if (tl < 1e-4f || gl < 1e-4f || tx * gx + tz * gz < kInTheWay * tl * gl) continue;
        if (glm::distance(toVec(other.npos), a.destination_) < mine) return true;
    }
    return false;
}

bool NavigationSystem::pressedIntoCrowd(const NavMeshAgent& a, const dtCrowdAgent& ag, const Vec3& moved,
                                        float dt) const {
    if (!a.hasDestination_ || a.arrived_ || ag.targetState != DT_CROWDAGENT_TARGET_VALID || ag.ncorners == 0) return false;
    float wx = ag.cornerVerts[0] - ag.npos[0], wz = ag.cornerVerts[2] - ag.npos[2];
    const float wl = std::sqrt(wx * wx + wz * wz);
    if (wl < 1e-4f) return false;
    wx /= wl;
    wz /= wl;
    // The headway it really made: a waiting agent's velocity is its wish, and
    // bodies pushed apart keep theirs, so only the step itself tells.
    if (moved.x * wx + moved.z * wz >= kStallSpeed * a.sent_.speed * dt) return false;
    for (int i = 0; i < ag.nneis; ++i) {
        const dtCrowdAgent& other = *crowd_->getAgent(ag.neis[i].idx);
        if (!other.active) continue;
        const float touching = ag.params.radius + other.params.radius + kTouchSlack;
        if (ag.neis[i].dist > touching * touching) continue;  // Detour keeps it squared
        const float tx = other.npos[0] - ag.npos[0], tz = other.npos[2] - ag.npos[2];
        const float tl = std::sqrt(tx * tx + tz * tz);
        if (tl < 1e-4f || tx * wx + tz * wz < kInTheWay * tl) continue;
        // One coming the other way is no crowd to wait behind: both would wait for ever.
        const bool walking = other.targetState == DT_CROWDAGENT_TARGET_VALID && other.ncorners > 0;
        const float ox = walking ? other.cornerVerts[0] - other.npos[0] : 0;
        const float oz = walking ? other.cornerVerts[2] - other.npos[2] : 0;
        const float ol = std::sqrt(ox * ox + oz * oz);
        if (ol > 1e-4f && -(ox * tx + oz * tz) >= kInTheWay * ol * tl) continue;
        return true;
    }
    return false;
}

void NavigationSystem::afterUpdate(NavMeshAgent& a, float dt) {
    const dtCrowdAgent& ag = *crowd_->getAgent(a.crowdIndex_);
    if (!ag.active || ag.state == DT_CROWDAGENT_STATE_INVALID) return;
    Transform& t = a.transform();
    const Vec3 moved = toVec(ag.npos) - a.written_;
    a.written_ = toVec(ag.npos);
    t.setPosition(a.written_);
    a.pressed_ = pressedIntoCrowd(a, ag, moved, dt);

    // Yaw towards the velocity, at most angularSpeed this frame, about world up
    // so any tilt the object has is kept.
    const float vx = ag.vel[0], vz = ag.vel[2];
    if (vx * vx + vz * vz > kTurnMinSpeed * kTurnMinSpeed && std::isfinite(a.angularSpeed) && a.angularSpeed > 0) {
        const Quat rotation = t.rotation();
        const Vec3 f = forwardOf(rotation);
        const float want = std::atan2(vx, vz);
        const float have = (f.x * f.x + f.z * f.z) > 1e-8f ? std::atan2(f.x, f.z) : want;
        float turn = std::remainder(want - have, 2.0f * glm::pi<float>());
        const float most = glm::radians(a.angularSpeed) * dt;
        turn = std::clamp(turn, -most, most);
        if (turn != 0) t.setRotation(glm::angleAxis(turn, Vec3(0, 1, 0)) * rotation);
    }

    if (!a.hasDestination_ || a.arrived_) return;
    if (ag.targetState == DT_CROWDAGENT_TARGET_FAILED) {
        Debug::logError(nameOf(a) + ": no path to " + describe(a.destination_));
        a.hasDestination_ = false;
        crowd_->resetMoveTarget(a.crowdIndex_);
        return;
    }
    if (ag.targetState != DT_CROWDAGENT_TARGET_VALID) return;
    const float stop = std::max(std::isfinite(a.stoppingDistance) ? a.stoppingDistance : 0.0f, kArriveSlack);
    // Blocked: making way towards the next corner at under half its speed, for a while.
    float towards = 0;
    if (ag.ncorners > 0) {
        const float dx = ag.cornerVerts[0] - ag.npos[0], dz = ag.cornerVerts[2] - ag.npos[2];
        const float len = std::sqrt(dx * dx + dz * dz);
        if (len > 1e-4f) towards = (ag.vel[0] * dx + ag.vel[2] * dz) / len;
    }
    // Against its own top speed: a pressed agent asks the crowd for none, yet it is blocked.
    const float topSpeed = a.sent_.stopped ? 0 : a.sent_.speed;
    a.stalledFor_ = towards < kStallSpeed * topSpeed ? a.stalledFor_ + dt : 0;
    // The straight line is never longer than the path.
    const float straight = dtVdist(ag.npos, ag.corridor.getTarget());
    bool arrived = false;
    if (straight <= stop) {
        arrived = pathDistance(ag, mesh_->query()) <= stop;
    }
    if (!arrived && a.stalledFor_ >= kStallTime) {
        // Detour's avoidance keeps a body off the mesh's edge, so a goal on the
        // edge is out of reach by up to a radius; and agents sent to one spot
        // cannot all stand on it. Blocked that close, or against the group
        // already there, an agent has arrived as near as it can.
        const float nearEnough = stop + ag.params.radius;
        arrived = (straight <= nearEnough && pathDistance(ag, mesh_->query()) <= nearEnough) ||
                  joinsArrivedGroup(a, ag);
    }
    if (!arrived) return;
    a.arrived_ = true;
    crowd_->resetMoveTarget(a.crowdIndex_);
}

}  // namespace engine
