// Turns Bullet's contact manifolds after a step into what began and ended:
// trigger pairs that started or stopped overlapping, and solid pairs that
// started touching. A pair is two colliders, whichever Bullet objects carry
// them. Internal to the physics world.
#pragma once

#include <functional>
#include <vector>

#include "engine/physics/world_records.hpp"

namespace engine::physics_detail {

class ContactTracker {
public:
    // Room for a crowd's contacts from the start, so the first big pile-up of
    // a game does not grow the lists in the middle of play.
    static constexpr size_t kContactsRoom = 1024;
    ContactTracker();

    struct Event {
        enum class Type { TriggerEnter, TriggerExit, CollisionEnter };
        Type type;
        Collider* a;
        Collider* b;
        Vec3 point{0};
        Vec3 normalTowardsA{0, 1, 0};
        Vec3 velocityA{0};
        Vec3 velocityB{0};
    };

    // Reads every manifold and returns the changes since the last call:
    // arrivals in the order Bullet found them, then departures.
    // The list is the tracker's own and holds until the next call.
    const std::vector<Event>& update(btDispatcher& dispatcher);
    // A collider left the world: its pairs go without reports.
    void forget(const Collider* c);
    void clear();

private:
    struct Key {
        const Collider* a;
        const Collider* b;
        bool operator==(const Key&) const = default;
        bool operator<(const Key& o) const {
            const std::less<const Collider*> less;
            return a != o.a ? less(a, o.a) : less(b, o.b);
        }
    };
    struct Pair {
        Key key;
        bool trigger;
    };
    struct Candidate {
        Pair pair;
        Event arrival;
    };
    // Pairs touching after the last step, in the order they were found (so
    // reports come in the same order on every run), and their keys sorted.
    std::vector<Pair> touching_;
    std::vector<Key> touchingKeys_;
    // Kept between steps so a step with contacts needs no heap.
    std::vector<Candidate> candidates_;
    std::vector<uint32_t> byKey_;
    std::vector<Pair> now_;
    std::vector<Key> nowKeys_;
    std::vector<Event> events_;
};

}  // namespace engine::physics_detail
