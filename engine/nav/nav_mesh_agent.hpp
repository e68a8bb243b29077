// A character that walks the navmesh: give it a destination and the
// navigation system's crowd steers it there around walls and other agents,
// moving its object and turning it (yaw only) to face where it goes.
//
// It joins the crowd while enabled in an active object, once the scene's
// navmesh exists (until then a destination is kept and used on joining), and
// leaves it when disabled or destroyed. The crowd owns the position: moving the
// object's transform from game code teleports the agent there, like warp().
//
// It arrives, and stops, within stoppingDistance of its destination; or, when
// it is blocked for half a second, within a radius of it (avoidance keeps a
// body off the mesh's edge), or against agents already arrived at the same
// spot, so a horde sent to one point gathers round it instead of pushing in.
#pragma once

#include "engine/core/component.hpp"
#include "engine/core/math.hpp"

namespace engine {

// How much of the crowd's steering an agent gets: full sampling of the ways
// round its neighbours, a coarse one, or none (separation still applies).
// Pressed: held up by a crowd standing in its way, it waits where it is
// (no sampling, no shove) until the way ahead clears.
enum class AvoidanceQuality : uint8_t { Full, Reduced, None, Pressed };

class NavMeshAgent final : public Component {
public:
    // Chosen each frame by the navigation system's quality policy.
    AvoidanceQuality avoidanceQuality() const { return quality_; }
    float speed = 3.5f;            // top speed, m/s
    float acceleration = 8.0f;     // m/s²
    float angularSpeed = 120.0f;   // turning, degrees per second
    float stoppingDistance = 0.0f; // stops when this close to the destination (along the path)
    // The body other agents keep clear of. Walls are kept clear by the
    // navmesh's build radius, not this.
    float radius = 0.4f;
    float height = 2.0f;
    // Halts (slowing at `acceleration`) but keeps the path; clear to go on.
    bool isStopped = false;

    // Walks to the point on the navmesh nearest `target` (within
    // kDestinationSearch). False, with a debug line, when there is none, the
    // input is not finite, or the agent cannot walk (no navmesh, not enabled).
    bool setDestination(const Vec3& target);
    // Forgets the destination; the agent slows to a halt.
    void resetPath();
    // Where it is going (on the mesh), once a destination was accepted. A new
    // one for an agent already under way is taken up when the crowd has room:
    // at once for a few agents, over some frames when a horde asks together.
    Vec3 destination() const { return destination_; }

    // Walking a path (it is computed and it has not arrived).
    bool hasPath() const;
    // A destination is set but its path is still being computed.
    bool pathPending() const;
    // Metres left along the path; the straight-line distance while the path is
    // pending or after arriving; 0 with no destination.
    float remainingDistance() const;
    Vec3 velocity() const;
    // Moves the agent to the point on the mesh nearest `position` at once,
    // keeping its destination. False (with a debug line) when that is off the mesh.
    bool warp(const Vec3& position);
    // In the crowd, standing on the navmesh.
    bool isOnNavMesh() const { return crowdIndex_ >= 0; }

    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;

    // How far from the mesh, per axis, a destination may be and still be reached.
    static constexpr float kDestinationSearch[3] = {4.0f, 4.0f, 4.0f};

private:
    friend class NavigationSystem;

    // Parameters as the crowd last got them, to notice changes.
    struct Sent {
        float speed = -1, acceleration = -1, radius = -1, height = -1;
        bool stopped = false;
        AvoidanceQuality quality = AvoidanceQuality::Full;
        bool operator==(const Sent&) const = default;
    };

    int crowdIndex_ = -1;
    bool attached_ = false;           // listed by the navigation system
    bool hasDestination_ = false;     // destination_ was accepted and not given up
    bool arrived_ = false;
    bool pendingDestination_ = false; // set before joining; requested_ is used on joining
    Vec3 requested_{0, 0, 0};
    Vec3 destination_{0, 0, 0};
    Vec3 written_{0, 0, 0};           // the position last written to the transform
    Sent sent_;
    AvoidanceQuality quality_ = AvoidanceQuality::Full;
    bool far_ = false;              // beyond the policy's near distance: re-plans slowly
    bool pressed_ = false;          // at the last update, held up by the crowd in its way
    bool seenFromFocus_ = true;     // last line-of-sight look along the mesh
    bool replanPending_ = false;    // replanTarget_ waits for the agent's next re-plan
    Vec3 replanTarget_{0, 0, 0};
    double lastPlanned_ = -1e9;     // crowd time of its last path request
    float stalledFor_ = 0;  // game seconds it has been blocked on its way
    bool reportedBadValues_ = false;
};

}  // namespace engine
