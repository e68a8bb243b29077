// The engine's physics against the library it wraps, on the same work: 200
// rigid bodies (boxes and balls) falling into a walled box and piling up, and
// 100 capsule walkers heading for targets that circle the box, one 0.02 s
// step at a time; then nearest-hit ray casts into a 10,000-triangle level with
// crates. The raw side is written straight against btDiscreteDynamicsWorld,
// its walkers moved by the same convex sweeps our character controller makes
// (depenetrate, up by a step, collide and slide sideways, down). What is left
// between the two is the engine's own overhead; the last lines give the ratios.
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <random>
#include <vector>

#include "engine/core/clock.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/scene.hpp"
#include "engine/physics/box_collider.hpp"
#include "engine/physics/character_controller.hpp"
#include "engine/physics/mesh_collider.hpp"
#include "engine/physics/physics.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/physics/rigidbody.hpp"
#include "engine/physics/sphere_collider.hpp"
#include "frame_stats.hpp"

namespace {

using engine::Vec3;

// Both sides advance by this much per iteration. The raw side steps exactly this long, and the
// engine side counts on one frame at this advance being one fixed step, so the two must change
// together.
constexpr float kStep = 0.02f;
constexpr int kBodies = 200, kWalkers = 100;
constexpr float kHalf = 20;  // the box is 40 x 40
constexpr float kWalkSpeed = 3;
// kHeight includes the round caps. Bullet's capsule takes only the straight part, hence kHeight -
// 2 * kRadius = 1.0 m further down.
constexpr float kRadius = 0.4f, kHeight = 1.8f, kSkin = 0.08f, kStepOffset = 0.3f;

// Boxes and balls in a grid of columns, dropped from 2 to 12 m.
Vec3 bodyStart(int i) {
    // Twenty bodies share each height layer, and layers are 1.1 m apart. Body 37, for example,
    // starts at x = -8 + 7 * 1.7 = 3.9, y = 2 + 1 * 1.1 = 3.1, z = -8 + 8 + 1 = 1.
    return {-8.0f + static_cast<float>(i % 10) * 1.7f, 2.0f + static_cast<float>(i / 20) * 1.1f,
            -8.0f + static_cast<float>((i / 10) % 2) * 8 + static_cast<float>(i % 3)};
}
Vec3 walkerStart(int i) {
    // Walkers start evenly spaced on a ring of radius 16. The position is the capsule's centre, so
    // half the height plus 0.01 leaves the feet 1 cm above the floor at y = 0.
    const float a = static_cast<float>(i) * 6.2832f / kWalkers;
    return {16 * std::cos(a), kHeight / 2 + 0.01f, 16 * std::sin(a)};
}
// Each walker's target circles the box at its own phase.
Vec3 target(int i, int step) {
    // The angle grows 0.01 rad per step, which at radius 14 is 0.14 m. A walker covers 0.06 m in
    // that time, so it cannot keep up with its target and keeps changing heading.
    const float a = static_cast<float>(i) * 2.4f + static_cast<float>(step) * kStep * 0.5f;
    return {14 * std::cos(a), 0, 14 * std::sin(a)};
}
// Both sides get their motion from here, so they ask for the same displacement from the same
// position and goal.
Vec3 walkMotion(const Vec3& from, const Vec3& to) {
    Vec3 d(to.x - from.x, 0, to.z - from.z);
    const float len = glm::length(d);
    // A walker within 0.1 m of its goal stops moving sideways, which also keeps the division away
    // from a zero length. Otherwise it moves 3 * 0.02 = 0.06 m.
    d = len > 0.1f ? d / len * (kWalkSpeed * kStep) : Vec3(0);
    // About -0.0157 m on every step. No fall speed builds up, and the y part is always negative,
    // which RawWalker::move depends on in the air.
    return d + Vec3(0, -9.81f * kStep * kStep * 4, 0);  // pressed to the ground
}

// Size is the full edge length. The engine's box collider is given it as it is, while btBoxShape
// wants half extents, so the raw side multiplies by 0.5.
struct Box {
    Vec3 centre, size;
};
// The floor's top face lies at y = 0 and the walls' inner faces at 20 m from the middle, because
// each slab is shifted outwards by half its 1 m thickness.
std::vector<Box> boxLevel() {
    return {{{0, -0.5f, 0}, {2 * kHalf, 1, 2 * kHalf}},
            {{kHalf + 0.5f, 2, 0}, {1, 4, 2 * kHalf}},
            {{-kHalf - 0.5f, 2, 0}, {1, 4, 2 * kHalf}},
            {{0, 2, kHalf + 0.5f}, {2 * kHalf, 4, 1}},
            {{0, 2, -kHalf - 0.5f}, {2 * kHalf, 4, 1}}};
}

// Medians left by the benchmarks for main to print: steps in milliseconds, ray casts in
// nanoseconds. Zero means that benchmark has not run, for instance because a filter left it out.
double gEngineStep = 0, gBulletStep = 0, gEngineRay = 0, gBulletRay = 0;

// --- the engine --------------------------------------------------------------

class Walker final : public engine::Component {
public:
    // Not owned. It is set while the scene is built, and must be set before the first fixedUpdate.
    engine::CharacterController* controller = nullptr;
    // Rewritten by the benchmark loop before each frame.
    Vec3 goal{0};
    void fixedUpdate() override { controller->move(walkMotion(transform().position(), goal)); }
};

// Builds the box, bodies and walkers as engine objects, then times whole frames. Sizes, counts and
// start positions have to stay equal to those in BM_PeerStepBullet, or the ratio compares
// different work.
void BM_PeerStepEngine(benchmark::State& state) {
    auto owned = std::make_unique<engine::ManualClock>();
    // Taken before the clock is moved into the engine, which owns it from then on. The pointer is
    // good only while e lives.
    engine::ManualClock* clock = owned.get();
    engine::Engine e(std::move(owned));
    engine::PhysicsWorld::install(e);
    // Filled by the scene function during loadSceneNow, which captures it by reference. The order
    // of creation makes walkers[i] the one that started at walkerStart(i).
    std::vector<Walker*> walkers;
    e.registerScene(0, [&](engine::Scene& s) {
        for (const Box& b : boxLevel()) {
            auto& o = s.createObject("Wall");
            o.transform().setPosition(b.centre);
            o.addComponent<engine::BoxCollider>().setSize(b.size);
        }
        for (int i = 0; i < kBodies; ++i) {
            auto& o = s.createObject("Body");
            o.transform().setPosition(bodyStart(i));
            // Odd bodies are balls of radius 0.3, even ones cubes of 0.6 m, the same split as on
            // the raw side.
            if (i % 2)
                o.addComponent<engine::SphereCollider>().setRadius(0.3f);
            else
                o.addComponent<engine::BoxCollider>().setSize({0.6f, 0.6f, 0.6f});
            o.addComponent<engine::Rigidbody>();
        }
        for (int i = 0; i < kWalkers; ++i) {
            auto& o = s.createObject("Walker");
            o.transform().setPosition(walkerStart(i));
            auto& c = o.addComponent<engine::CharacterController>();
            c.setRadius(kRadius);
            c.setHeight(kHeight);
            c.setSkinWidth(kSkin);
            c.setStepOffset(kStepOffset);
            auto& w = o.addComponent<Walker>();
            w.controller = &c;
            walkers.push_back(&w);
        }
    });
    e.loadSceneNow(0);
    int step = 0;
    bench_support::FrameTimes times(8192);
    for (auto _ : state) {
        // Goals are set before the frame, since each Walker reads its goal in fixedUpdate during
        // e.frame().
        for (int i = 0; i < kWalkers; ++i) walkers[i]->goal = target(i, step);
        ++step;
        clock->advance(kStep);
        times.time([&] { e.frame(); });  // exactly one fixed step
    }
    times.report(state);
    // Reads the counter that report has just stored, so it must come after that call. If the
    // library calls this function more than once, the last run's median stays.
    gEngineStep = state.counters["median_ms"];
    // Both sides must do the same work: where the walkers and bodies ended up.
    double walked = 0, height = 0;
    // The straight distance from the start, not the length of the path walked. It is comparable
    // between the sides only after similar numbers of steps.
    for (int i = 0; i < kWalkers; ++i) walked += glm::length(walkers[i]->transform().position() - walkerStart(i));
    for (auto* b : e.scene().findObjectsOfType<engine::Rigidbody>()) height += b->transform().position().y;
    state.counters["walker_shift_m"] = walked / kWalkers;
    state.counters["body_height_m"] = height / kBodies;
}

// --- raw Bullet --------------------------------------------------------------

enum : int { kSolid = 1, kDynamic = 4, kCharacter = 32 };

// Member order matters. The world is built from pointers to the four members above it, and because
// members die in reverse, the motion states, objects and shapes go before the world does.
struct RawWorld {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    std::vector<std::unique_ptr<btCollisionShape>> shapes;
    std::vector<std::unique_ptr<btCollisionObject>> objects;
    std::vector<std::unique_ptr<btDefaultMotionState>> motions;

    RawWorld() { world.setGravity(btVector3(0, -9.81f, 0)); }
    // The world holds plain pointers to the objects, so they are taken out here, while both still
    // exist, before the vectors free them.
    ~RawWorld() {
        for (auto& o : objects) world.removeCollisionObject(o.get());
    }
    // Takes over the shape and keeps it next to the object, because Bullet owns neither. Moving
    // the unique_ptrs into the vectors leaves the heap addresses unchanged, so the pointers held
    // by the world stay good.
    btCollisionObject& addStatic(std::unique_ptr<btCollisionShape> shape, const btVector3& at) {
        auto o = std::make_unique<btCollisionObject>();
        o->setCollisionShape(shape.get());
        o->setWorldTransform(btTransform(btQuaternion::getIdentity(), at));
        o->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
        // Bullet pairs two objects only if each one's group is in the other's mask. Solids
        // therefore pair with dynamic bodies alone; walkers find walls through their own queries,
        // which replace this test.
        world.addCollisionObject(o.get(), kSolid, kDynamic);
        shapes.push_back(std::move(shape));
        objects.push_back(std::move(o));
        return *objects.back();
    }
};

btVector3 bt(const Vec3& v) { return {v.x, v.y, v.z}; }
Vec3 vec(const btVector3& v) { return {v.x(), v.y(), v.z()}; }

// Keeps the nearest hit of a capsule sweep that really blocks the motion. The direction passed in
// must be of unit length, as the test on the normal compares against a fixed limit.
class RawSweep final : public btCollisionWorld::ConvexResultCallback {
public:
    RawSweep(const btCollisionObject* self, const btVector3& dir) : self_(self), dir_(dir) {}
    // Looks only at the other object's group, so walls and other walkers block a sweep while
    // dynamic bodies do not. Without the check on self_, the walker's own object in the world
    // would be hit.
    bool needsCollision(btBroadphaseProxy* p) const override {
        return (p->m_collisionFilterGroup & (kSolid | kCharacter)) != 0 && p->m_clientObject != self_;
    }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
        // Bullet may report the normal in the hit object's space. It is turned into world space
        // before being compared with the direction.
        btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal
                                         : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        // A normal of almost no length cannot be normalized. Returning the old fraction leaves the
        // search as if this hit had not happened.
        if (n.length2() < 1e-12f) return m_closestHitFraction;
        n.normalize();
        // Surfaces that the motion runs along or away from are ignored. Moving along (1, 0, 0)
        // over a floor with normal (0, 1, 0) gives 0, above -0.001, so the floor does not stop the
        // walk.
        if (n.dot(dir_) > -1e-3f) return m_closestHitFraction;
        // Lowering this limit lets Bullet drop farther hits, so the last one accepted is the
        // nearest.
        m_closestHitFraction = r.m_hitFraction;
        hit = true;
        fraction = r.m_hitFraction;
        normal = vec(n);
        return r.m_hitFraction;
    }
    bool hit = false;
    // Share of the motion covered before the hit, from 0 to 1. It stays 1 when nothing blocks.
    float fraction = 1;
    Vec3 normal{0, 1, 0};

private:
    const btCollisionObject* self_;
    btVector3 dir_;
};

// Finds the deepest overlap between a probe shape and the world, and the direction that leads the
// probe out of it.
class RawOverlaps final : public btCollisionWorld::ContactResultCallback {
public:
    RawOverlaps(const btCollisionObject* probe, const btCollisionObject* self) : probe_(probe), self_(self) {}
    // The walker's own object sits where the probe is, so it has to be left out or it would always
    // count as the deepest overlap.
    bool needsCollision(btBroadphaseProxy* p) const override {
        return (p->m_collisionFilterGroup & (kSolid | kCharacter)) != 0 && p->m_clientObject != self_;
    }
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                             const btCollisionObjectWrapper*, int, int) override {
        // Distances are negative inside an overlap. Starting from 0, only real overlaps are
        // recorded, and each replaces a shallower one.
        if (cp.getDistance() < deepest) {
            deepest = cp.getDistance();
            // Bullet's normal points from the second object towards the first. It is flipped when
            // the probe is the second one, so out always points towards the probe's side.
            out = vec(w0->getCollisionObject() == probe_ ? cp.m_normalWorldOnB : -cp.m_normalWorldOnB);
        }
        return 0;
    }
    float deepest = 0;
    Vec3 out{0, 1, 0};

private:
    const btCollisionObject* probe_;
    const btCollisionObject* self_;
};

// A kinematic capsule moved the way our controller moves one.
struct RawWalker {
    // Owned by RawWorld::objects. That object in turn points at the shape `real` below, so a
    // RawWalker must not change address once connected.
    btCollisionObject* object = nullptr;
    // Sweeps use a capsule fatter by the skin, 0.48 m instead of 0.4, so the real capsule stops
    // short of surfaces and keeps a gap.
    btCapsuleShape swept{kRadius + kSkin, kHeight - 2 * kRadius};
    btCapsuleShape real{kRadius, kHeight - 2 * kRadius};
    // Outcome of the last downward sweep. The next move uses it to decide whether the walker may
    // climb a step.
    bool grounded = false;

    // The motion must not be zero, because it is normalized for the callback. Both ends have the
    // identity rotation, as walkers never tilt.
    RawSweep sweep(btCollisionWorld& w, const Vec3& from, const Vec3& motion) {
        RawSweep cb(object, bt(motion).normalized());
        w.convexSweepTest(&swept, btTransform(btQuaternion::getIdentity(), bt(from)),
                          btTransform(btQuaternion::getIdentity(), bt(from + motion)), cb);
        return cb;
    }
    // Moves pos along the motion and stops 0.1 mm before a hit, so the next sweep does not start
    // in contact. The max keeps a hit nearer than that from pushing it backwards. The motion must
    // have length, since it is divided by it.
    RawSweep advance(btCollisionWorld& w, Vec3& pos, const Vec3& motion) {
        const float len = glm::length(motion);
        RawSweep h = sweep(w, pos, motion);
        pos += motion / len * (h.hit ? std::max(0.0f, h.fraction * len - 1e-4f) : len);
        return h;
    }
    // Collide and slide: sweep, move up to the obstacle, turn what is left of the motion along it,
    // and repeat at most four times. The caller passes a horizontal motion.
    Vec3 slide(btCollisionWorld& w, Vec3 pos, const Vec3& motion) {
        Vec3 remaining = motion, first{0};
        for (int i = 0; i < 4; ++i) {
            const float len = glm::length(remaining);
            // Also ends the call at once for a walker standing at its goal, before a zero motion
            // could reach sweep.
            if (len < 1e-5f) break;
            const RawSweep h = sweep(w, pos, remaining);
            if (!h.hit) return pos + remaining;
            const Vec3 dir = remaining / len;
            const float travel = std::max(0.0f, h.fraction * len - 1e-4f);
            pos += dir * travel;
            remaining = dir * (len - travel);
            // Only the horizontal part of the normal is used, so a slope cannot turn walking into
            // climbing. A nearly vertical normal leaves no direction to slide in and ends the
            // move.
            Vec3 n(h.normal.x, 0, h.normal.z);
            if (glm::length(n) < 1e-4f) break;
            n = glm::normalize(n);
            if (i == 0) {
                // Removes the part heading into the wall. With (0.024, 0, 0.032) left and a wall
                // normal of (-1, 0, 0), the dot product is -0.024 and (0, 0, 0.032) remains.
                remaining -= n * glm::dot(remaining, n);
                first = n;
            } else {
                // A second obstacle allows motion only along the line where both surfaces meet.
                // Both normals are horizontal, so that line is vertical, the horizontal remainder
                // projects to about nothing, and the walker stops in the corner.
                const Vec3 crease = glm::cross(first, n);
                if (glm::length(crease) < 1e-4f) break;
                const Vec3 c = glm::normalize(crease);
                remaining = c * glm::dot(remaining, c);
            }
            // Stops when nothing is left or the slide would carry the walker back against the
            // motion it asked for, which would make it jitter in corners.
            if (glm::dot(remaining, motion) <= 0) break;
        }
        return pos;
    }
    // One controller step in fixed order: push out of overlaps, lift by the step height, slide
    // sideways, drop back to the ground. The slide relies on the lift, and the drop has to undo
    // it.
    void move(btCollisionWorld& w, const Vec3& motion) {
        Vec3 pos = vec(object->getWorldTransform().getOrigin());
        btCollisionObject probe;
        probe.setCollisionShape(&real);
        // Each pass resolves only the deepest contact, and the push may cause another, hence up to
        // four. Less than 0.1 mm of overlap counts as free.
        for (int i = 0; i < 4; ++i) {
            probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), bt(pos)));
            RawOverlaps cb(&probe, object);
            w.contactTest(&probe, cb);
            if (cb.deepest > -1e-4f) break;
            // Pushes out by the depth plus half the skin: an overlap of 0.02 m moves the walker
            // 0.06 m.
            pos += cb.out * (-cb.deepest + kSkin * 0.5f);
        }
        // Only a walker that stood on the ground may climb. In the air the lift is skipped, which
        // also avoids sweeping a zero motion.
        const float stepUp = grounded ? kStepOffset : 0;
        float climbed = 0;
        if (stepUp > 0) {
            const float before = pos.y;
            advance(w, pos, Vec3(0, stepUp, 0));
            // Measured rather than assumed, because something overhead can cut the lift short.
            climbed = pos.y - before;
        }
        pos = slide(w, pos, Vec3(motion.x, 0, motion.z));
        // Undoes the climb, adds the fall, and on the ground looks one more step height down so
        // that walking off a low edge keeps contact. After a full climb this is 0.3 + 0.0157 + 0.3
        // = 0.6157 m. In the air only the fall remains, so motion.y must be below zero there to
        // give the sweep a length.
        const float reach = std::min(climbed, stepUp) - std::min(motion.y, 0.0f) + (grounded ? kStepOffset : 0);
        // The drop is tried on a copy. If it meets nothing, the walker falls by motion.y alone
        // instead of by the whole reach.
        Vec3 down = pos;
        const RawSweep h = advance(w, down, Vec3(0, -reach, 0));
        // A normal with y above 0.7 means a slope of up to about 45 degrees; anything steeper does
        // not count as ground.
        grounded = h.hit && h.normal.y > 0.7f;
        pos = h.hit ? down : pos + Vec3(0, std::min(motion.y, 0.0f), 0);
        object->setWorldTransform(btTransform(btQuaternion::getIdentity(), bt(pos)));
        // Refreshes the broadphase box at once, so walkers moved later in the same step sweep
        // against this one's new place.
        w.updateSingleAabb(object);
    }
};

// The same scene and loop as the engine benchmark, with the walkers' sweeps and the Bullet step
// timed together.
void BM_PeerStepBullet(benchmark::State& state) {
    RawWorld raw;
    for (const Box& b : boxLevel()) raw.addStatic(std::make_unique<btBoxShape>(bt(b.size * 0.5f)), bt(b.centre));
    for (int i = 0; i < kBodies; ++i) {
        std::unique_ptr<btCollisionShape> shape;
        if (i % 2)
            shape = std::make_unique<btSphereShape>(0.3f);
        else
            shape = std::make_unique<btBoxShape>(btVector3(0.3f, 0.3f, 0.3f));
        btVector3 inertia;
        // A mass of 1 needs a matching inertia from the shape; it is filled in here before the
        // body is built with it.
        shape->calculateLocalInertia(1, inertia);
        auto motion = std::make_unique<btDefaultMotionState>(btTransform(btQuaternion::getIdentity(), bt(bodyStart(i))));
        auto body = std::make_unique<btRigidBody>(btRigidBody::btRigidBodyConstructionInfo(1, motion.get(), shape.get(), inertia));
        // The mask names every group in use, so bodies collide with walls, each other and walkers.
        // The other groups list kDynamic in return.
        raw.world.addRigidBody(body.get(), kDynamic, kSolid | kDynamic | kCharacter);
        raw.shapes.push_back(std::move(shape));
        raw.motions.push_back(std::move(motion));
        raw.objects.push_back(std::move(body));
    }
    std::vector<std::unique_ptr<RawWalker>> walkers;
    for (int i = 0; i < kWalkers; ++i) {
        // Allocated on its own because the collision object keeps a pointer to w->real, which must
        // survive the vector growing.
        auto w = std::make_unique<RawWalker>();
        auto o = std::make_unique<btCollisionObject>();
        o->setCollisionShape(&w->real);
        o->setWorldTransform(btTransform(btQuaternion::getIdentity(), bt(walkerStart(i))));
        // Kinematic objects push dynamic bodies in the solver but are not moved by it; their
        // position changes only in RawWalker::move.
        o->setCollisionFlags(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_CHARACTER_OBJECT);
        // Keeps the walker from falling asleep, since the solver does not see it being driven by
        // code.
        o->setActivationState(DISABLE_DEACTIVATION);
        raw.world.addCollisionObject(o.get(), kCharacter, kDynamic);
        w->object = o.get();
        raw.objects.push_back(std::move(o));
        walkers.push_back(std::move(w));
    }
    int step = 0;
    bench_support::FrameTimes times(8192);
    for (auto _ : state) {
        times.time([&] {
            // Walkers move one after another before the step, so each meets the earlier ones at
            // their new places and the solver sees all final positions.
            for (int i = 0; i < kWalkers; ++i) {
                RawWalker& w = *walkers[i];
                w.move(raw.world, walkMotion(vec(w.object->getWorldTransform().getOrigin()), target(i, step)));
            }
            // With zero substeps allowed, Bullet takes one step of exactly the given time instead
            // of gathering time for its own fixed step.
            raw.world.stepSimulation(kStep, 0);
        });
        ++step;
    }
    times.report(state);
    gBulletStep = state.counters["median_ms"];
    double walked = 0, height = 0;
    for (int i = 0; i < kWalkers; ++i)
        walked += glm::length(vec(walkers[i]->object->getWorldTransform().getOrigin()) - walkerStart(i));
    // Walls and walkers are plain collision objects, for which upcast gives null, so only the
    // falling bodies are summed.
    for (int i = 0; i < raw.world.getNumCollisionObjects(); ++i)
        if (btRigidBody* b = btRigidBody::upcast(raw.world.getCollisionObjectArray()[i]); b && b->getInvMass() > 0)
            height += b->getWorldTransform().getOrigin().y();
    state.counters["walker_shift_m"] = walked / kWalkers;
    state.counters["body_height_m"] = height / kBodies;
}

// --- ray casts ---------------------------------------------------------------

constexpr int kQuadsX = 100, kQuadsZ = 50;

struct Level {
    std::vector<Vec3> vertices;
    std::vector<uint32_t> indices;
    std::vector<Box> crates;
};
// Makes 100 x 50 quads of two triangles each, 10,000 in all, plus 60 crates. Each side calls it
// for itself, so it has to give the same result every time.
Level level() {
    Level l;
    for (int z = 0; z <= kQuadsZ; ++z)
        for (int x = 0; x <= kQuadsX; ++x) {
            const float fx = static_cast<float>(x), fz = static_cast<float>(z);
            l.vertices.emplace_back(fx, 0.6f * std::sin(fx * 0.3f) * std::cos(fz * 0.2f), fz);
        }
    // Vertices lie row by row along x, 101 to a row: at(3, 2) = 2 * 101 + 3 = 205. Both triangles
    // of a quad wind so that their normals point up.
    const auto at = [](int x, int z) { return static_cast<uint32_t>(z * (kQuadsX + 1) + x); };
    for (int z = 0; z < kQuadsZ; ++z)
        for (int x = 0; x < kQuadsX; ++x)
            l.indices.insert(l.indices.end(),
                             {at(x, z), at(x, z + 1), at(x + 1, z + 1), at(x, z), at(x + 1, z + 1), at(x + 1, z)});
    // A fixed seed gives both sides the same crates.
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> x(2, kQuadsX - 2), z(2, kQuadsZ - 2), size(0.5f, 3);
    for (int i = 0; i < 60; ++i) {
        // Every fourth crate is three times as tall, up to 9 m, so some rise well above the rays'
        // starting height.
        const Vec3 extent(size(rng), size(rng) * (i % 4 == 0 ? 3 : 1), size(rng));
        l.crates.push_back({Vec3(x(rng), extent.y / 2, z(rng)), extent});
    }
    return l;
}
struct Ray {
    Vec3 origin, direction;
};
std::vector<Ray> rays() {
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> x(0, kQuadsX), z(0, kQuadsZ), d(-1, 1), down(-1, 0.2f);
    // The count must stay a power of two: the benchmarks wrap their index with & (size - 1).
    std::vector<Ray> out(4096);
    for (Ray& r : out) {
        r.origin = Vec3(x(rng), 1.7f, z(rng));
        r.direction = glm::normalize(Vec3(d(rng), down(rng), d(rng)));
    }
    return out;
}
// The engine takes it as a maximum distance and the raw side uses it to find the ray's end point,
// so both search equally far.
constexpr float kRayLength = 100;

// The level in the engine, ready for ray casts.
struct EngineLevel {
    // Must be declared before e. Members are initialized in this order, and the pointer has to be
    // read from owned before e takes it over.
    engine::ManualClock* clock;
    engine::Engine e;
    EngineLevel() : EngineLevel(std::make_unique<engine::ManualClock>()) {}
    explicit EngineLevel(std::unique_ptr<engine::ManualClock> owned) : clock(owned.get()), e(std::move(owned)) {
        engine::PhysicsWorld::install(e);
        e.registerScene(0, [](engine::Scene& s) {
            Level l = level();
            s.createObject("Ground").addComponent<engine::MeshCollider>().setMesh(std::move(l.vertices),
                                                                                  std::move(l.indices));
            for (const Box& b : l.crates) {
                auto& o = s.createObject("Crate");
                o.transform().setPosition(b.centre);
                o.addComponent<engine::BoxCollider>().setSize(b.size);
            }
        });
        e.loadSceneNow(0);
        // Runs one frame before any cast, so the first frame's work stays out of the timings.
        clock->advance(1.0 / 60);
        e.frame();
    }
    bool cast(const Ray& r) {
        const bool hit = engine::Physics::raycast(r.origin, r.direction, hit_, kRayLength);
        // Keeps the compiler from dropping the hit details, which nothing else reads.
        benchmark::DoNotOptimize(hit_);
        return hit;
    }
    engine::RaycastHit hit_;
};

// The same level straight in Bullet.
struct RawLevel {
    // The order of these members matters: mesh is built from pointers into l's vectors, so l must
    // come first and must not be resized afterwards.
    RawWorld raw;
    Level l = level();
    // Bullet reads the vectors in place. This needs btScalar to be float and Vec3 to begin with
    // its three floats; the strides tell it where the next element starts.
    btTriangleIndexVertexArray mesh{static_cast<int>(l.indices.size() / 3), reinterpret_cast<int*>(l.indices.data()),
                                    3 * sizeof(uint32_t), static_cast<int>(l.vertices.size()),
                                    reinterpret_cast<btScalar*>(l.vertices.data()), sizeof(Vec3)};
    RawLevel() {
        raw.addStatic(std::make_unique<btBvhTriangleMeshShape>(&mesh, true), btVector3(0, 0, 0));
        for (const Box& b : l.crates) raw.addStatic(std::make_unique<btBoxShape>(bt(b.size * 0.5f)), bt(b.centre));
        // No simulation step runs here, so the bounding boxes are brought up to date by hand.
        raw.world.updateAabbs();
    }
    bool cast(const Ray& r) {
        const btVector3 from = bt(r.origin), to = bt(r.origin + r.direction * kRayLength);
        btCollisionWorld::ClosestRayResultCallback cb(from, to);
        // The default ray test checks masks both ways, and solids accept only kDynamic. Giving the
        // ray every group lets it pass their mask; with its default group it would hit nothing.
        cb.m_collisionFilterGroup = btBroadphaseProxy::AllFilter;
        raw.world.rayTest(from, to, cb);
        benchmark::DoNotOptimize(cb.m_hitPointWorld);
        return cb.hasHit();
    }
};

// Side must be default constructible and have a cast taking a Ray and returning whether it hit. It
// is built before the loop, so setup is not timed.
template <class Side>
void castRays(benchmark::State& state) {
    Side side;
    const std::vector<Ray> rs = rays();
    size_t i = 0, hits = 0;
    for (auto _ : state) hits += side.cast(rs[i++ & (rs.size() - 1)]);
    // Should agree between the two sides; a difference means they are not casting into the same
    // level.
    state.counters["hit_share"] = static_cast<double>(hits) / static_cast<double>(state.iterations());
    state.counters["raycasts_per_second"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_PeerRaycastEngine(benchmark::State& state) { castRays<EngineLevel>(state); }
void BM_PeerRaycastBullet(benchmark::State& state) { castRays<RawLevel>(state); }

// Both sides in turns of 256 rays, each turn timed: a machine whose speed
// changes from one second to the next (other work on the same cores) slows
// both alike, so the ratio of the medians of the turns is what the engine
// adds, where two runs one after the other can differ by a third.
void BM_PeerRaycastTurns(benchmark::State& state) {
    EngineLevel ours;
    RawLevel raw;
    const std::vector<Ray> rs = rays();
    // The 4096 rays make 16 turns before they repeat.
    constexpr size_t kTurn = 256;
    std::vector<double> oursTimes, rawTimes;
    size_t at = 0;
    // Returns nanoseconds per ray. It reads `at` without changing it, so both sides cast the same
    // rays within an iteration.
    const auto timed = [&](auto& side) {
        const auto began = std::chrono::steady_clock::now();
        for (size_t k = 0; k < kTurn; ++k) benchmark::DoNotOptimize(side.cast(rs[(at + k) & (rs.size() - 1)]));
        return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - began).count() / kTurn;
    };
    for (auto _ : state) {
        // Which side goes first alternates, so neither always meets warm caches.
        if ((at / kTurn) % 2 == 0) {
            oursTimes.push_back(timed(ours));
            rawTimes.push_back(timed(raw));
        } else {
            rawTimes.push_back(timed(raw));
            oursTimes.push_back(timed(ours));
        }
        // Advances only once both sides are done, and also drives which side starts next.
        at += kTurn;
    }
    // Sorts its own copy. With an even count it takes the upper of the two middle values.
    const auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v.empty() ? 0.0 : v[v.size() / 2];
    };
    gEngineRay = median(oursTimes);
    gBulletRay = median(rawTimes);
    state.counters["engine_ns"] = gEngineRay;
    state.counters["bullet_ns"] = gBulletRay;
    state.counters["engine_over_bullet"] = gBulletRay > 0 ? gEngineRay / gBulletRay : 0;
}

}  // namespace

BENCHMARK(BM_PeerStepEngine)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_PeerStepBullet)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_PeerRaycastEngine);
BENCHMARK(BM_PeerRaycastBullet);
// A fixed count gives 2000 turns for each side, with each going first in half of them.
BENCHMARK(BM_PeerRaycastTurns)->Iterations(2000);

// Written out instead of BENCHMARK_MAIN so that the ratios can be printed after all benchmarks
// have run.
int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // A ratio needs both halves, so the line is left out when a filter skipped either one, which
    // also avoids dividing by zero.
    if (gEngineStep > 0 && gBulletStep > 0)
        std::printf("step (median): engine %.3f ms, raw Bullet %.3f ms, engine / Bullet %.2f\n", gEngineStep,
                    gBulletStep, gEngineStep / gBulletStep);
    if (gEngineRay > 0 && gBulletRay > 0)
        std::printf("ray cast (median of turns): engine %.0f ns, raw Bullet %.0f ns, engine / Bullet %.2f\n", gEngineRay, gBulletRay,
                    gEngineRay / gBulletRay);
    return 0;
}
