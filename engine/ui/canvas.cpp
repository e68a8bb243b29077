/*
 * Finds the canvas an object belongs to and works out how many screen pixels one canvas unit
 * covers. Enabling and disabling keep the event systems' canvas lists current. Scale comes from
 * the outermost canvas, so nested ones share it, and size divides the screen by that scale.
 */
#include "engine/ui/canvas.hpp"

#include <cmath>

#include "engine/core/debug.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/game_object.hpp"
#include "engine/ui/event_system.hpp"

namespace engine {

// The search starts at the object itself, so the nearest canvas wins; null when there is none up
// to the top.
Canvas* Canvas::of(const GameObject& o) {
    for (const Transform* t = &o.transform(); t; t = t->parent())
        if (auto* c = t->gameObject().getComponent<Canvas>()) return c;
    return nullptr;
}

// Every event system, not only the first: a second one (which logs a warning) must still see the canvases.
void Canvas::onEnable() {
    for (System* s : gameObject().scene().engine().systems())
        if (auto* events = dynamic_cast<EventSystem*>(s)) events->canvases_.add(*this);
}

void Canvas::onDisable() {
    for (System* s : gameObject().scene().engine().systems())
        if (auto* events = dynamic_cast<EventSystem*>(s)) events->canvases_.remove(*this);
}

Canvas& Canvas::rootCanvas() const {
    // Reached through the scene's objects, which the canvas does not own, so
    // the const of this call does not extend to the answer.
    Canvas* root = const_cast<Canvas*>(this);
    // No early exit: each canvas found higher up replaces the last, leaving the outermost.
    for (const Transform* t = transform().parent(); t; t = t->parent())
        if (auto* c = t->gameObject().getComponent<Canvas>()) root = c;
    return *root;
}

float Canvas::scaleFactor() const {
    const Canvas& root = rootCanvas();
    if (&root != this) return root.scaleFactor();
    const Vec2 ref = referenceResolution;
    // Written as negated comparisons so that NaN is rejected too; `ref.x <= 0` would let it
    // through.
    if (!(ref.x > 0) || !(ref.y > 0) || !std::isfinite(matchWidthOrHeight)) {
        if (!warnedBadReference_) {
            warnedBadReference_ = true;
            Debug::log("canvas " + gameObject().path() + " has a bad reference resolution or match; scale 1 used");
        }
        return 1.0f;
    }
    const float match = matchWidthOrHeight < 0 ? 0.0f : (matchWidthOrHeight > 1 ? 1.0f : matchWidthOrHeight);
    const Screen& screen = gameObject().scene().engine().screen();
    const float logW = std::log2(static_cast<float>(screen.width()) / ref.x);
    const float logH = std::log2(static_cast<float>(screen.height()) / ref.y);
    // Blending logarithms makes opposite ratios cancel: width ratio 2 and height ratio 0.5 at
    // match 0.5 give 1, where a plain average gives 1.25.
    return std::exp2(logW + (logH - logW) * match);
}

Vec2 Canvas::size() const {
    const float s = scaleFactor();
    const Screen& screen = gameObject().scene().engine().screen();
    return {static_cast<float>(screen.width()) / s, static_cast<float>(screen.height()) / s};
}

Rect Canvas::screenRect() const {
    const Screen& screen = gameObject().scene().engine().screen();
    return {0, 0, static_cast<float>(screen.width()), static_cast<float>(screen.height())};
}

}  // namespace engine
