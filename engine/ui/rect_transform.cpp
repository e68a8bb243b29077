#include "engine/ui/rect_transform.hpp"

#include <algorithm>

#include "engine/core/engine.hpp"
#include "engine/core/game_object.hpp"
#include "engine/ui/canvas.hpp"

namespace engine {

namespace {

// An element's own space mapped to the screen: screen = origin + scale * p,
// with `local` its rectangle in that space.
struct Frame {
    Vec2 origin{0.0f, 0.0f};
    Vec2 scale{1.0f, 1.0f};
    Rect local;
};

Frame screenFrame(const RectTransform& rt) {
    const Screen& screen = rt.gameObject().scene().engine().screen();
    return {{0, 0}, {1, 1}, {0, 0, static_cast<float>(screen.width()), static_cast<float>(screen.height())}};
}

Frame frameOf(const RectTransform& rt);

Frame canvasFrame(const Canvas& c) {
    if (c.isRootCanvas()) {
        const float s = c.scaleFactor();
        const Vec2 size = c.size();
        return {{0, 0}, {s, s}, {0, 0, size.x, size.y}};
    }
    // A nested canvas is an element of the canvas it sits in.
    if (auto* rt = c.gameObject().getComponent<RectTransform>()) return frameOf(*rt);
    const Transform* p = c.transform().parent();
    return canvasFrame(*Canvas::of(p->gameObject()));
}

Frame parentFrame(const RectTransform& rt) {
    const Transform* p = rt.transform().parent();
    if (!p) return screenFrame(rt);
    const GameObject& po = p->gameObject();
    if (auto* c = po.getComponent<Canvas>()) return canvasFrame(*c);
    if (auto* prt = po.getComponent<RectTransform>()) return frameOf(*prt);
    if (Canvas* c = Canvas::of(po)) return canvasFrame(*c);
    return screenFrame(rt);
}

Frame frameOf(const RectTransform& rt) {
    // A root canvas's own element is the screen, whatever its fields say.
    if (auto* c = rt.gameObject().getComponent<Canvas>(); c && c->isRootCanvas()) return canvasFrame(*c);
    const Frame parent = parentFrame(rt);
    const Vec2 pmin = parent.local.min();
    const Vec2 psize = parent.local.size();
    const Vec2 aMin = pmin + rt.anchorMin * psize;
    const Vec2 aMax = pmin + rt.anchorMax * psize;
    const Vec2 size = glm::max(aMax - aMin + rt.sizeDelta, Vec2(0.0f));
    const Vec2 pivotAt = aMin + (aMax - aMin) * rt.pivot + rt.anchoredPosition;
    const Vec3 s = rt.transform().localScale();
    Frame f;
    f.origin = parent.origin + parent.scale * pivotAt;
    f.scale = parent.scale * Vec2(s.x, s.y);
    f.local = {-rt.pivot.x * size.x, -rt.pivot.y * size.y, size.x, size.y};
    return f;
}

}  // namespace

Rect RectTransform::rect() const { return frameOf(*this).local; }

Vec2 RectTransform::screenScale() const { return frameOf(*this).scale; }

Rect RectTransform::screenRect() const {
    const Frame f = frameOf(*this);
    // A negative scale mirrors the element; the rectangle stays normalised.
    const Vec2 a = f.origin + f.scale * f.local.min();
    const Vec2 b = f.origin + f.scale * f.local.max();
    const Vec2 lo = glm::min(a, b);
    const Vec2 hi = glm::max(a, b);
    return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
}

Canvas* RectTransform::canvas() const {
    Canvas* c = Canvas::of(gameObject());
    return c ? &c->rootCanvas() : nullptr;
}

}  // namespace engine
