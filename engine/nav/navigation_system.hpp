// The engine system behind navigation: builds each scene's navmesh from its
// NavMeshSource components, keeps a DetourCrowd of every NavMeshAgent on it,
// and moves the crowd each frame in game time (time scale 0 freezes it).
//
// The navmesh is built lazily, at the input stage of the first frame after a
// scene loads (or after install) once the scene has sources. Its tile data is
// cached by scene build index and a fingerprint of the geometry and settings,
// so loading the same level again loads the tile instead of running Recast:
// the benchmarks' 100 m arena takes about 80 ms to build and under 0.1 ms from
// the cache. A scene builder may also hand over the mesh baked into the content
// for its level (useBakedNavMesh); the first load then needs no Recast either,
// and a baked mesh whose fingerprint no longer fits the sources is built afresh
// with one debug line, never used. Unloading a scene drops the crowd and the mesh; the cache stays
// (one tile per build index, a few tens of kilobytes each).
//
// Setting up: the app calls NavigationSystem::install(engine) once after
// making the engine (tests do the same); installing on an engine that has one
// returns it. The engine owns the system and destroys it with itself.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "engine/core/engine.hpp"
#include "engine/core/handle.hpp"
#include "engine/nav/baked_nav_mesh.hpp"
#include "engine/nav/nav_mesh.hpp"
#include "engine/nav/nav_mesh_agent.hpp"
#include "engine/nav/nav_mesh_build_settings.hpp"

class dtCrowd;
struct dtCrowdAgent;
struct dtCrowdAgentParams;

namespace engine {

class NavigationSystem final : public System {
public:
    static constexpr int kMaxAgents = 512;

    // The engine's navigation system, made and registered if it has none.
    static NavigationSystem& install(Engine& engine);
    // The current engine's system, or null (no engine, or none installed).
    static NavigationSystem* get();

    ~NavigationSystem() override;
    NavigationSystem(const NavigationSystem&) = delete;
    NavigationSystem& operator=(const NavigationSystem&) = delete;

    // Used by the next build; changing them does not rebuild by itself.
    NavMeshBuildSettings buildSettings;

    // Spends the crowd's steering where the player can see it. Without a
    // focus every agent gets full quality. Agents within nearDistance of the
    // focus get full avoidance, unless they are pressed: making no headway
    // while touching an agent in their way that is not coming at them (the
    // back of a horde round the player), they wait where they stand, neither
    // sampling nor shoving the bodies in front into the player. Farther ones
    // get a coarse avoidance if the focus can see them along the mesh, none
    // if a wall is in between, and take a new destination at most every
    // farReplanSeconds (the last one asked for is kept and sent then).
    // With a view cone (viewHalfAngle degrees either side of the focus's
    // forward, over 0), near agents outside it, at the player's back and
    // farther than kAlwaysInView, get the coarse avoidance too.
    struct QualityPolicy {
        Handle<GameObject> focus;
        float nearDistance = 10.0f;
        float farReplanSeconds = 1.5f;
        float viewHalfAngle = 0;
    };
    static constexpr float kAlwaysInView = 2.5f;
    QualityPolicy quality;

    // The loaded scene's navmesh, or null before it is built (or without sources).
    const NavMesh* navMesh() const { return mesh_.get(); }
    // Builds again from the scene's sources at the next input stage (the cache
    // still applies); agents rejoin where they stand and keep their destinations.
    void rebuild();
    // The mesh baked for scene `buildIndex`, used by its next build when its
    // fingerprint matches the scene's sources and settings. Kept like the cache.
    void useBakedNavMesh(int buildIndex, BakedNavMesh baked);

    struct BuildReport {
        int buildIndex = -1;
        bool succeeded = false;
        bool fromCache = false;
        bool fromBaked = false;
        uint64_t fingerprint = 0;  // of the sources and settings it was made from
        double milliseconds = 0;  // gathering the sources included
        int polygons = 0;
        size_t triangles = 0;
    };
    // The last build of any scene.
    const BuildReport& lastBuild() const { return lastBuild_; }
    // Agents in the crowd, as Detour counts them.
    int activeAgentCount() const;

    void onInputStage() override;
    void onAfterRoutines(double gameDt) override;
    void onSceneUnload() override;

private:
    friend class NavMeshAgent;
    friend class NavMeshSource;
    struct CrowdFree {
        void operator()(dtCrowd* c) const;
    };
    struct CacheEntry {
        uint64_t fingerprint = 0;
        NavMesh::TileData data;
    };

    explicit NavigationSystem(Engine& engine);

    void sourceEnabled();
    void attach(NavMeshAgent& a);
    void detach(NavMeshAgent& a);
    void join(NavMeshAgent& a);
    void leave(NavMeshAgent& a);
    void buildNow();
    void dropMeshAndCrowd();
    bool buildPending() const { return scanPending_ || buildWanted_; }
    void dropPendingDestinations(const char* why);

    bool setDestination(NavMeshAgent& a, const Vec3& target);
    bool request(NavMeshAgent& a, const Vec3& target);
    void resetPath(NavMeshAgent& a);
    bool hasPath(const NavMeshAgent& a) const;
    bool pathPending(const NavMeshAgent& a) const;
    float remainingDistance(const NavMeshAgent& a) const;
    Vec3 velocity(const NavMeshAgent& a) const;
    bool warp(NavMeshAgent& a, const Vec3& position);
    // The crowd's parameters for the agent's fields (bad values replaced, once reported).
    static dtCrowdAgentParams parametersOf(NavMeshAgent& a);
    void syncParameters(NavMeshAgent& a);
    void afterUpdate(NavMeshAgent& a, float dt);
    void chooseQuality(NavMeshAgent& a, const Vec3* focus, size_t index);
    bool seesAlongMesh(const Vec3& from, const Vec3& to) const;
    bool joinsArrivedGroup(const NavMeshAgent& a, const dtCrowdAgent& ag);
    bool pressedIntoCrowd(const NavMeshAgent& a, const dtCrowdAgent& ag, const Vec3& moved, float dt) const;
    int replanBudget() const;

    // The last destination's nearest polygon: a horde's routines ask for the
    // same point (the player) many times a frame. Forgotten with the mesh.
    struct Nearest {
        bool known = false;
        Vec3 point{0};
        uint64_t ref = 0;  // a dtPolyRef
        Vec3 nearest{0};
    };
    Nearest lastNearest_;
    // This frame's view cone: the focus's forward on the ground, and the
    // cosine of the half angle (above 1: no cone).
    Vec3 viewForward_{0, 0, 1};
    float viewCos_ = 2;

    Engine* engine_;
    std::vector<Handle<NavMeshAgent>> agents_;
    std::unique_ptr<NavMesh> mesh_;
    std::unique_ptr<dtCrowd, CrowdFree> crowd_;
    std::map<int, CacheEntry> cache_;
    std::map<int, BakedNavMesh> baked_;
    BuildReport lastBuild_;
    bool scanPending_ = true;   // look for sources at the next input stage
    bool buildWanted_ = false;  // sources exist and the mesh should be (re)built
    bool reportedLateSource_ = false;
    bool reportedBadDt_ = false;
    double crowdTime_ = 0;   // game seconds the crowd has run
    uint64_t crowdFrames_ = 0;
    int replansLeft_ = 0;  // re-plans the crowd still takes this frame
};

}  // namespace engine
