/*
 * Builds tweens from a getter, a setter and an end value, and answers the per-object calls.
 * tweenValue checks its input, wraps the functions in a ValueTrack and gives that to the
 * TweenManager, which later calls capture and then apply as the tween plays. The Transform
 * shortcuts are thin calls to tweenValue that differ in which property they read and write. Memory
 * for tracks is recycled through one shelf for each value type and thread.
 */
#include "engine/tween/tween.hpp"

#include <cmath>
#include <memory>
#include <utility>
#include <vector>

#include "engine/core/debug.hpp"
#include "engine/tween/tween_manager.hpp"
#include "engine/tween/tween_track.hpp"

namespace engine {

namespace {

bool isFinite(float v) { return std::isfinite(v); }
template <glm::length_t N>
bool isFinite(const glm::vec<N, float>& v) {
    for (glm::length_t i = 0; i < N; ++i)
        if (!std::isfinite(v[i])) return false;
    return true;
}
// The template above takes only glm vectors, so a quaternion is checked as the Vec4 of its parts.
bool isFinite(const Quat& q) { return isFinite(Vec4(q.x, q.y, q.z, q.w)); }

// The ends are returned as they are, so a finished or rewound tween sits exactly
// on its end or start value.
template <class T>
T interpolate(const T& a, const T& b, float f) {
    if (f == 0.0f) return a;
    if (f == 1.0f) return b;
    // f may lie outside [0, 1], since the Back curves overshoot: from 10 to 20, f = 1.1 gives 21.
    return a + (b - a) * f;
}

// Chosen over the template for Quat because a plain function wins an equal match. Blending the
// four parts in a straight line would not keep unit length, hence slerp, with normalize to remove
// rounding drift.
Quat interpolate(const Quat& a, const Quat& b, float f) {
    if (f == 0.0f) return a;
    if (f == 1.0f) return b;
    // glm's slerp takes the shorter arc.
    return glm::normalize(glm::slerp(a, b, f));
}

// Freed blocks of one size kept for reuse, so the tweens of a steady game
// (a recoil per shot, a fade per hit) stop reaching the heap.
class BlockShelf {
public:
    explicit BlockShelf(size_t size) : size_(size) {}
    // Frees only the blocks lying on the shelf; those handed out belong to their tracks.
    ~BlockShelf() {
        for (void* p : blocks_) ::operator delete(p);
    }
    void* take() {
        if (blocks_.empty()) return ::operator new(size_);
        void* p = blocks_.back();
        blocks_.pop_back();
        return p;
    }
    void give(void* p) {
        // Caps what a burst leaves behind: if 300 tracks are freed on an empty shelf, 256 blocks
        // stay and 44 go back to the heap.
        if (blocks_.size() < kMostKept) {
            blocks_.push_back(p);
        } else {
            ::operator delete(p);
        }
    }

private:
    static constexpr size_t kMostKept = 256;
    // Every block given back must have this size, as take hands them out without checking.
    size_t size_;
    std::vector<void*> blocks_;
};

template <class T>
class ValueTrack final : public TweenTrack {
public:
    // make_unique comes through here, so creating a track can reuse a block. operator delete makes
    // the same size test, which returns a block to the place it was taken from.
    static void* operator new(size_t size) {
        return size == sizeof(ValueTrack) ? shelf().take() : ::operator new(size);
    }
    static void operator delete(void* p, size_t size) {
        if (size == sizeof(ValueTrack)) {
            shelf().give(p);
        } else {
            ::operator delete(p);
        }
    }

    ValueTrack(std::function<T()> getter, std::function<void(const T&)> setter, const T& end, bool hold)
        : getter_(std::move(getter)), setter_(std::move(setter)), end_(end), hold_(hold) {}

    // Must run before the first apply, or start_ is still its default. The manager captures once
    // per tween, so a restart plays from the same start value again.
    void capture() override { start_ = getter_(); }
    void apply(float fraction) override {
        // A held track skips the setter but still counts as playing, so its callbacks and its
        // place in a sequence keep their times.
        if (!hold_) setter_(interpolate(start_, end_, fraction));
    }

private:
    std::function<T()> getter_;
    std::function<void(const T&)> setter_;
    T start_{};
    T end_;
    bool hold_;  // the end value was unusable: keep the timing, leave the value alone

    // Tweens live on the thread of their engine.
    static BlockShelf& shelf() {
        // Being a static of a class template, this exists once for each T on each thread. The
        // blocks therefore all fit one track type and need no lock.
        thread_local BlockShelf kept(sizeof(ValueTrack));
        return kept;
    }
};

}  // namespace

template <TweenValue T>
TweenHandle tweenValue(Handle<GameObject> target, std::type_identity_t<std::function<T()>> getter,
                       std::type_identity_t<std::function<void(const T&)>> setter, const T& end, float duration) {
    if (!Engine::hasCurrent()) {
        Debug::log("tween: no engine is running; no tween made");
        return {};
    }
    // Calling an empty std::function throws, so both are checked before a track exists that could
    // call them.
    if (!getter || !setter) {
        Debug::log("tween: a tween needs both a getter and a setter; no tween made");
        return {};
    }
    const bool hold = !isFinite(end);
    if (hold) Debug::log("tween: the end value is not finite; the value will stay where it is");
    // add may still refuse a dead target; the track is then freed with its unique_ptr and the
    // caller gets an empty handle. It also replaces an unusable duration with 0.
    return TweenManager::current().add(
        target, std::make_unique<ValueTrack<T>>(std::move(getter), std::move(setter), end, hold), duration);
}

// The template's body is visible only here, so other files link against these instantiations. A
// type added to TweenValue needs one too.
template TweenHandle tweenValue<float>(Handle<GameObject>, std::function<float()>, std::function<void(const float&)>,
                                       const float&, float);
template TweenHandle tweenValue<Vec2>(Handle<GameObject>, std::function<Vec2()>, std::function<void(const Vec2&)>,
                                      const Vec2&, float);
template TweenHandle tweenValue<Vec3>(Handle<GameObject>, std::function<Vec3()>, std::function<void(const Vec3&)>,
                                      const Vec3&, float);
template TweenHandle tweenValue<Vec4>(Handle<GameObject>, std::function<Vec4()>, std::function<void(const Vec4&)>,
                                      const Vec4&, float);
template TweenHandle tweenValue<Quat>(Handle<GameObject>, std::function<Quat()>, std::function<void(const Quat&)>,
                                      const Quat&, float);

TweenHandle tweenMove(Transform& t, const Vec3& end, float duration) {
    // The lambdas keep this pointer long after the call returns. Binding the tween to
    // t.gameObject() is what bounds its use: the manager checks that object before it reads or
    // writes through the track.
    Transform* tr = &t;
    return tweenValue<Vec3>(
        t.gameObject(), [tr] { return tr->position(); }, [tr](const Vec3& v) { tr->setPosition(v); }, end, duration);
}

TweenHandle tweenLocalMove(Transform& t, const Vec3& end, float duration) {
    Transform* tr = &t;
    return tweenValue<Vec3>(
        t.gameObject(), [tr] { return tr->localPosition(); }, [tr](const Vec3& v) { tr->setLocalPosition(v); }, end,
        duration);
}

TweenHandle tweenRotate(Transform& t, const Quat& end, float duration) {
    Transform* tr = &t;
    return tweenValue<Quat>(
        t.gameObject(), [tr] { return tr->rotation(); }, [tr](const Quat& q) { tr->setRotation(q); }, end, duration);
}

// The angles become one orientation before the tween starts, so whole turns are lost: from 0, an
// end of 270 degrees turns 90 the other way, and 360 does not visibly turn.
TweenHandle tweenRotate(Transform& t, const Vec3& endEulerDegrees, float duration) {
    return tweenRotate(t, quatFromEuler(endEulerDegrees), duration);
}

TweenHandle tweenLocalRotate(Transform& t, const Quat& end, float duration) {
    Transform* tr = &t;
    return tweenValue<Quat>(
        t.gameObject(), [tr] { return tr->localRotation(); }, [tr](const Quat& q) { tr->setLocalRotation(q); }, end,
        duration);
}

TweenHandle tweenLocalRotate(Transform& t, const Vec3& endEulerDegrees, float duration) {
    return tweenLocalRotate(t, quatFromEuler(endEulerDegrees), duration);
}

TweenHandle tweenScale(Transform& t, const Vec3& end, float duration) {
    Transform* tr = &t;
    return tweenValue<Vec3>(
        t.gameObject(), [tr] { return tr->localScale(); }, [tr](const Vec3& v) { tr->setLocalScale(v); }, end,
        duration);
}

// The explicit Vec3 selects the other overload; passing the float on would call this one again.
TweenHandle tweenScale(Transform& t, float end, float duration) { return tweenScale(t, Vec3(end), duration); }

int killTweensOf(Handle<GameObject> target, bool complete) {
    // find, unlike current, does not install a manager, so asking about an object creates nothing.
    TweenManager* m = TweenManager::find();
    return m ? m->killTweensOf(target, complete) : 0;
}

int rewindTweensOf(Handle<GameObject> target) {
    TweenManager* m = TweenManager::find();
    return m ? m->rewindTweensOf(target) : 0;
}

bool isTweening(Handle<GameObject> target) {
    // Paused tweens count as well. The manager may also mark a tween killed during this query if
    // its target is gone.
    TweenManager* m = TweenManager::find();
    return m && m->isTweening(target);
}

}  // namespace engine
