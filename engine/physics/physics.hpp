// Scene queries against the physics world, from the main thread: rays and
// sphere overlaps. They see colliders as of the last step, plus every
// collider added or removed since (those take effect at once); call
// Physics::syncTransforms() first to see objects moved since the last step.
#pragma once

#include <limits>
#include <vector>

#include "engine/core/math.hpp"

namespace engine {

class Collider;
class Rigidbody;
class Transform;

// Objects on this layer are skipped by ray casts with the default mask.
inline constexpr int kIgnoreRaycastLayer = 2;
inline constexpr int kAllLayers = ~0;
inline constexpr int kDefaultRaycastLayers = ~(1 << kIgnoreRaycastLayer);

enum class QueryTriggers { Ignore, Collide };

struct RaycastHit {
    Vec3 point{0};
    Vec3 normal{0};
    float distance = 0;
    Collider* collider = nullptr;
    Rigidbody* rigidbody = nullptr;  // the body the struck collider moves with, if any
    // That body's object's transform, or the collider's own when it has no body.
    Transform* transform = nullptr;
};

class Physics {
public:
    static constexpr float kInfinity = std::numeric_limits<float>::infinity();
    // Rays longer than this are cut to it (an infinite one included).
    static constexpr float kMaxRayLength = 1e6f;

    // The nearest hit along the ray within maxDistance.
    static bool raycast(const Vec3& origin, const Vec3& direction, RaycastHit& hit, float maxDistance = kInfinity,
                        int layerMask = kDefaultRaycastLayers, QueryTriggers triggers = QueryTriggers::Collide);
    static bool raycast(const Vec3& origin, const Vec3& direction, float maxDistance = kInfinity,
                        int layerMask = kDefaultRaycastLayers, QueryTriggers triggers = QueryTriggers::Collide);
    // Every hit along the ray, nearest first.
    static std::vector<RaycastHit> raycastAll(const Vec3& origin, const Vec3& direction, float maxDistance = kInfinity,
                                              int layerMask = kDefaultRaycastLayers,
                                              QueryTriggers triggers = QueryTriggers::Collide);
    // Every collider touching or inside the sphere, triggers included unless told otherwise.
    static std::vector<Collider*> overlapSphere(const Vec3& center, float radius, int layerMask = kAllLayers,
                                                QueryTriggers triggers = QueryTriggers::Collide);

    static Vec3 gravity();
    static void setGravity(const Vec3& g);
    // Pushes transforms moved by game code into the world now, instead of at the next step.
    static void syncTransforms();
};

}  // namespace engine
