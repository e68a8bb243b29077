// Making tweens: the generic tweenValue, the Transform shortcuts and the
// per-object queries. Include this to animate things.
//
// Every tween
//   - starts at the next tween stage after it is made (so it can be configured
//     or put into a Sequence in the same frame), and runs on game time: time
//     scale 0 freezes it;
//   - captures its start value when it starts playing (after its delay), not
//     when it is made;
//   - eases with OutQuad unless setEase says otherwise;
//   - is bound to a target object: once that object is destroyed (or marked for
//     destruction) the tween stops without running any more callbacks;
//   - is killed when its scene unloads.
// Bad input (negative or NaN duration, a non-finite end value, a dead target,
// a missing setter) never throws: the tween does the safe thing and one debug
// line says what was wrong.
#pragma once

#include <concepts>
#include <functional>
#include <type_traits>

#include "engine/core/game_object.hpp"
#include "engine/core/math.hpp"
#include "engine/core/transform.hpp"
#include "engine/tween/sequence.hpp"
#include "engine/tween/tween_handle.hpp"

namespace engine {

// The values tweenValue can animate. Vec4 is the colour type; Quat turns the
// shortest way (slerp).
template <class T>
concept TweenValue = std::same_as<T, float> || std::same_as<T, Vec2> || std::same_as<T, Vec3> ||
    std::same_as<T, Vec4> || std::same_as<T, Quat>;

// The building block of every shortcut, here and in engine/ui:
//
//   target   the object whose lifetime bounds the tween; the getter and setter
//            are called only while it is alive and not being destroyed. Pass
//            the object that owns what they touch. (If a component can be
//            removed on its own, capture a Handle to it and check it in the
//            setter.) An empty Handle binds the tween to nothing: it runs until
//            it ends, is killed or the scene unloads.
//   getter   read once, when the tween starts, for the start value.
//   setter   called with the interpolated value on every stage the tween moves.
//   end      where the value ends; duration in game seconds (0 = jump at the
//            first stage).
//
// For example a canvas-group fade:
//   TweenHandle tweenFade(CanvasGroup& g, float alpha, float seconds) {
//       return tweenValue<float>(g.gameObject(), [&g] { return g.alpha; },
//                                [&g](float a) { g.alpha = a; }, alpha, seconds);
//   }
// T is deduced from `end` (write tweenValue<float> when passing a double).
template <TweenValue T>
TweenHandle tweenValue(Handle<GameObject> target, std::type_identity_t<std::function<T()>> getter,
                       std::type_identity_t<std::function<void(const T&)>> setter, const T& end, float duration);

// World position.
TweenHandle tweenMove(Transform& t, const Vec3& end, float duration);
TweenHandle tweenLocalMove(Transform& t, const Vec3& end, float duration);
// World rotation, the shortest way; Euler angles in degrees, as Transform reads them.
TweenHandle tweenRotate(Transform& t, const Vec3& endEulerDegrees, float duration);
TweenHandle tweenRotate(Transform& t, const Quat& end, float duration);
TweenHandle tweenLocalRotate(Transform& t, const Vec3& endEulerDegrees, float duration);
TweenHandle tweenLocalRotate(Transform& t, const Quat& end, float duration);
// Local scale; a float scales all three axes alike.
TweenHandle tweenScale(Transform& t, const Vec3& end, float duration);
TweenHandle tweenScale(Transform& t, float end, float duration);

// Kills every tween bound to the target, steps inside sequences included (the
// sequence goes on without them). Returns how many were killed.
int killTweensOf(Handle<GameObject> target, bool complete = false);
// Rewinds (and pauses) the target's tweens that play on their own; steps inside
// sequences follow their sequence.
int rewindTweensOf(Handle<GameObject> target);
// Whether a tween bound to the target is alive and has not yet completed.
bool isTweening(Handle<GameObject> target);

}  // namespace engine
