#include "engine/ui/event_system.hpp"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "engine/core/debug.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/canvas_group.hpp"
#include "engine/ui/event_handlers.hpp"
#include "engine/ui/graphic.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/selectable.hpp"

namespace engine {

namespace {

// Destroying marks only the root of the doomed subtree, so ask the ancestors too.
bool isGone(const GameObject& o) {
    for (const Transform* t = &o.transform(); t; t = t->parent())
        if (t->gameObject().isDestroying()) return true;
    return false;
}

GameObject* live(const Handle<GameObject>& h) {
    GameObject* o = h.get();
    return o && !isGone(*o) && o->activeInHierarchy() ? o : nullptr;
}

// The nearest object, from `from` upwards, with an enabled component implementing I.
template <class I>
GameObject* handlerFor(GameObject* from) {
    for (Transform* t = from ? &from->transform() : nullptr; t; t = t->parent()) {
        GameObject& o = t->gameObject();
        for (Component* c : o.getComponents<Component>())
            if (c->isActiveAndEnabled() && dynamic_cast<I*>(c)) return &o;
    }
    return nullptr;
}

// Calls every enabled component of `o` implementing I. The list is fixed
// first and each one looked up again before its call, as a handler may
// destroy or disable the others.
template <class I, class Call>
void send(GameObject* o, Call call) {
    if (!o || isGone(*o)) return;
    std::vector<Handle<Component>> targets;
    for (Component* c : o->getComponents<Component>())
        if (dynamic_cast<I*>(c)) targets.emplace_back(c);
    for (const auto& h : targets)
        if (Component* c = h.get(); c && c->isActiveAndEnabled()) call(*dynamic_cast<I*>(c));
}

// Whether `o` is `root` or below it.
bool isWithin(const GameObject* o, const GameObject& root) {
    for (const Transform* t = o ? &o->transform() : nullptr; t; t = t->parent())
        if (&t->gameObject() == &root) return true;
    return false;
}

// The back handlers of a tree, in the order collectGraphics draws it.
void collectBackHandlers(GameObject& o, std::vector<Handle<Component>>& out) {
    if (!o.activeInHierarchy() || o.isDestroying()) return;
    if (auto* c = o.getComponent<Canvas>(); c && !c->enabled()) return;
    for (Component* c : o.getComponents<Component>())
        if (c->isActiveAndEnabled() && dynamic_cast<IBackHandler*>(c)) out.emplace_back(c);
    const auto& children = o.transform().children();
    for (size_t i = 0; i < children.size(); ++i) collectBackHandlers(children[i]->gameObject(), out);
}

void collectGraphics(GameObject& o, std::vector<Graphic*>& out) {
    if (!o.activeInHierarchy() || o.isDestroying()) return;
    // A disabled canvas hides its tree, nested ones included.
    if (auto* c = o.getComponent<Canvas>(); c && !c->enabled()) return;
    for (Graphic* g : o.getComponents<Graphic>())
        if (g->isActiveAndEnabled() && g->rectTransform()) out.push_back(g);
    // Indexes: nothing here changes the tree, but the list is the transform's own.
    const auto& children = o.transform().children();
    for (size_t i = 0; i < children.size(); ++i) collectGraphics(children[i]->gameObject(), out);
}

}  // namespace

EventSystem::EventSystem(Engine& engine) : System(SystemKind::UiEvents), engine_(&engine) {
    if (engine.findSystem<EventSystem>()) Debug::log("a second event system added; touches will be routed twice");
    // Canvases enabled before the system came join now; later ones join themselves.
    for (Canvas* c : engine.scene().findObjectsOfType<Canvas>())
        if (c->isLive()) canvases_.add(*c);
    engine.addSystem(*this);
}

EventSystem::~EventSystem() {
    // One engine exists at a time, so a different current engine (or none)
    // means ours is gone. One at the same address is harmless to ask: it
    // cannot list this system, so removing it changes nothing.
    if (Engine::hasCurrent() && &Engine::current() == engine_) engine_->removeSystem(*this);
}

EventSystem& EventSystem::install(Engine& engine) {
    if (auto* existing = engine.findSystem<EventSystem>()) return *existing;
    return engine.adoptSystem(std::make_unique<EventSystem>(engine));
}

void EventSystem::pointerDown(int pointerId, Vec2 position) { queue_.push_back({Kind::Down, pointerId, position}); }
void EventSystem::pointerMove(int pointerId, Vec2 position) { queue_.push_back({Kind::Move, pointerId, position}); }
void EventSystem::pointerUp(int pointerId, Vec2 position) { queue_.push_back({Kind::Up, pointerId, position}); }
void EventSystem::pointerCancel(int pointerId) { queue_.push_back({Kind::Cancel, pointerId, Vec2(0.0f)}); }
void EventSystem::scroll(Vec2 position, float lines) { queue_.push_back({Kind::Scroll, 0, position, lines}); }
void EventSystem::moveFocus(Vec2 direction) { queue_.push_back({Kind::FocusMove, 0, direction}); }
void EventSystem::submitFocus() { queue_.push_back({Kind::Submit, 0, Vec2(0.0f)}); }

void EventSystem::onInputStage() {
    // Input queued by a handler now is next frame's.
    std::vector<Queued> batch;
    batch.swap(queue_);
    for (const Queued& q : batch) {
        switch (q.kind) {
            case Kind::Down: down(q.pointerId, q.position); break;
            case Kind::Move: move(q.pointerId, q.position); break;
            case Kind::Up: up(q.pointerId, q.position); break;
            case Kind::Cancel: cancel(q.pointerId); break;
            case Kind::FocusMove: stepFocus(q.position); break;
            case Kind::Submit: submit(); break;
            case Kind::Scroll:
                send<IScrollHandler>(handlerFor<IScrollHandler>(raycast(q.position)),
                                     [&](IScrollHandler& h) { h.onScroll(q.amount); });
                break;
        }
    }
    keys();
}

void EventSystem::keys() {
    // Last frame's key presses are lifted first, so a key held down presses once.
    for (const auto& [pointerId, at] : keyPresses_) up(pointerId, at);
    keyPresses_.clear();
    const Input& input = engine_->input();
    if (input.keyDown(Key::Escape)) back();
    // Each key pressed presses the first of its controls a finger could press.
    uint32_t handled = 0;  // a bit for each key
    for (size_t b = 0; b < keyBindings.size(); ++b) {
        const KeyBinding& k = keyBindings[b];
        const uint32_t bit = 1u << static_cast<unsigned>(k.key);
        if ((handled & bit) || !input.keyDown(k.key)) continue;
        GameObject* o = engine_->scene().find(k.element);
        auto* rt = o ? o->getComponent<RectTransform>() : nullptr;
        if (!rt) continue;
        const Vec2 at = rt->screenRect().center();
        // Only a control a finger could press: shown, and not under a panel.
        if (!isWithin(raycast(at), *o)) continue;
        const int pointerId = kFirstKeyPointer + static_cast<int>(b);
        down(pointerId, at);
        keyPresses_.emplace_back(pointerId, at);
        handled |= bit;
    }
}

void EventSystem::back() {
    std::vector<Handle<Component>> handlers;
    for (Canvas* c : rootCanvases()) collectBackHandlers(c->gameObject(), handlers);
    // Topmost first, what closes before what opens; a handler may close what
    // lies under it, so each is looked up again.
    for (bool closing : {true, false}) {
        for (auto it = handlers.rbegin(); it != handlers.rend(); ++it) {
            Component* c = it->get();
            if (!c || !c->isActiveAndEnabled() || isGone(c->gameObject())) continue;
            auto* h = dynamic_cast<IBackHandler*>(c);
            if (h->closes() == closing && h->onBack()) return;
        }
    }
    Debug::log("back: nothing open to close");
}

std::vector<Canvas*> EventSystem::rootCanvases() const {
    std::vector<Canvas*> roots;
    canvases_.forEach([&](Canvas& c) {
        if (c.isRootCanvas() && !isGone(c.gameObject())) roots.push_back(&c);
    });
    // The list is in the order they were made; keep it among equals.
    std::stable_sort(roots.begin(), roots.end(), [](const Canvas* a, const Canvas* b) { return a->sortOrder < b->sortOrder; });
    return roots;
}

std::vector<Graphic*> EventSystem::drawList() const {
    const std::vector<Canvas*> roots = rootCanvases();
    std::vector<Graphic*> out;
    for (Canvas* c : roots) collectGraphics(c->gameObject(), out);
    return out;
}

GameObject* EventSystem::raycast(Vec2 position) const {
    const std::vector<Graphic*> graphics = drawList();
    for (auto it = graphics.rbegin(); it != graphics.rend(); ++it) {
        Graphic* g = *it;
        if (!g->raycastTarget) continue;
        if (!g->rectTransform()->screenRect().contains(position)) continue;
        if (!CanvasGroup::resolve(g->gameObject()).blocksRaycasts) continue;
        return &g->gameObject();
    }
    return nullptr;
}

void EventSystem::select(GameObject* o) {
    GameObject* previous = live(selected_);
    selected_ = Handle<GameObject>(o);
    if (previous && previous != o) send<IDeselectHandler>(previous, [](IDeselectHandler& h) { h.onDeselect(); });
}

void EventSystem::down(int pointerId, Vec2 position) {
    if (auto it = pointers_.find(pointerId); it != pointers_.end()) {
        Debug::log("pointer " + std::to_string(pointerId) + " went down again without an up; the first press is dropped");
        cancel(pointerId);
    }
    std::erase(cancelled_, pointerId);
    GameObject* hit = raycast(position);
    // Targets are fixed before any handler runs and can rearrange the tree.
    GameObject* press = handlerFor<IPointerDownHandler>(hit);
    GameObject* click = handlerFor<IPointerClickHandler>(hit);
    GameObject* drag = handlerFor<IDragHandler>(hit);
    GameObject* control = handlerFor<Selectable>(hit);

    Pointer& p = pointers_[pointerId];
    p.data = PointerEventData{};
    p.data.pointerId = pointerId;
    p.data.position = position;
    p.data.pressPosition = position;
    p.press = Handle<GameObject>(press);
    p.click = Handle<GameObject>(click);
    p.drag = Handle<GameObject>(drag);

    select(control);
    send<IPointerDownHandler>(live(p.press), [&](IPointerDownHandler& h) { h.onPointerDown(p.data); });
    send<IInitializePotentialDragHandler>(live(p.drag), [&](IInitializePotentialDragHandler& h) {
        h.onInitializePotentialDrag(p.data);
    });
}

void EventSystem::move(int pointerId, Vec2 position) {
    auto it = pointers_.find(pointerId);
    if (it == pointers_.end()) return;  // hovering: nothing listens to that
    Pointer& p = it->second;
    p.data.delta = position - p.data.position;
    p.data.position = position;
    if (p.data.delta == Vec2(0.0f)) return;
    if (!live(p.drag)) return;
    if (!p.data.dragging) {
        const bool far = !p.data.useDragThreshold || glm::length(position - p.data.pressPosition) >= dragThreshold;
        if (!far) return;
        p.data.dragging = true;
        if (!(p.press == p.drag)) {
            // The drag takes the touch: the pressed control lets go and will not be clicked.
            send<IPointerUpHandler>(live(p.press), [&](IPointerUpHandler& h) { h.onPointerUp(p.data); });
            p.press.reset();
            p.click.reset();
        }
        send<IBeginDragHandler>(live(p.drag), [&](IBeginDragHandler& h) { h.onBeginDrag(p.data); });
    }
    send<IDragHandler>(live(p.drag), [&](IDragHandler& h) { h.onDrag(p.data); });
}

void EventSystem::up(int pointerId, Vec2 position) {
    auto it = pointers_.find(pointerId);
    if (it == pointers_.end()) {
        if (std::erase(cancelled_, pointerId) == 0)
            Debug::log("pointer " + std::to_string(pointerId) + " went up without a down; ignored");
        return;
    }
    if (position != it->second.data.position) move(pointerId, position);
    Pointer& p = it->second;
    p.data.delta = Vec2(0.0f);
    GameObject* over = raycast(position);
    const bool clicks = live(p.click) && handlerFor<IPointerClickHandler>(over) == p.click.get();

    send<IPointerUpHandler>(live(p.press), [&](IPointerUpHandler& h) { h.onPointerUp(p.data); });
    if (clicks) send<IPointerClickHandler>(live(p.click), [&](IPointerClickHandler& h) { h.onPointerClick(p.data); });
    if (p.data.dragging) send<IEndDragHandler>(live(p.drag), [&](IEndDragHandler& h) { h.onEndDrag(p.data); });
    pointers_.erase(it);
}

void EventSystem::cancel(int pointerId) {
    auto it = pointers_.find(pointerId);
    if (it == pointers_.end()) return;
    Pointer& p = it->second;
    send<IPointerUpHandler>(live(p.press), [&](IPointerUpHandler& h) { h.onPointerUp(p.data); });
    if (p.data.dragging) send<IEndDragHandler>(live(p.drag), [&](IEndDragHandler& h) { h.onEndDrag(p.data); });
    pointers_.erase(it);
    cancelled_.push_back(pointerId);
}

}  // namespace engine

namespace engine {

std::vector<GameObject*> EventSystem::focusable() const {
    std::vector<GameObject*> out;
    const Canvas* topmost = nullptr;
    for (Graphic* g : drawList()) {
        GameObject* o = handlerFor<Selectable>(&g->gameObject());
        if (!o || (!out.empty() && out.back() == o)) continue;
        auto* control = o->getComponent<Selectable>();
        if (!control || !control->isInteractable() || !dynamic_cast<IPointerClickHandler*>(control)) continue;
        auto* rt = o->getComponent<RectTransform>();
        // Covered by a panel or off the screen: a finger could not press it either.
        if (!rt || handlerFor<Selectable>(raycast(rt->screenRect().center())) != o) continue;
        const Canvas* canvas = Canvas::of(*o);
        const Canvas* root = canvas ? &canvas->rootCanvas() : nullptr;
        if (root != topmost) out.clear();  // a later canvas is drawn over the earlier ones
        topmost = root;
        if (std::find(out.begin(), out.end(), o) == out.end()) out.push_back(o);
    }
    return out;
}

GameObject* EventSystem::focused() const {
    GameObject* f = live(focused_);
    if (!f) return nullptr;
    const std::vector<GameObject*> candidates = focusable();
    return std::find(candidates.begin(), candidates.end(), f) != candidates.end() ? f : nullptr;
}

void EventSystem::stepFocus(Vec2 direction) {
    const std::vector<GameObject*> candidates = focusable();
    auto centre = [](GameObject* o) { return o->getComponent<RectTransform>()->screenRect().center(); };
    GameObject* current = focused();
    if (candidates.empty()) {
        focused_.reset();
        return;
    }
    if (!current) {
        // Reading order: the highest row, then its leftmost button.
        GameObject* first = *std::min_element(candidates.begin(), candidates.end(), [&](GameObject* a, GameObject* b) {
            const Vec2 ca = centre(a), cb = centre(b);
            return ca.y != cb.y ? ca.y < cb.y : ca.x < cb.x;
        });
        focused_ = Handle<GameObject>(first);
        return;
    }
    if (glm::length(direction) <= 0.0f) return;
    const Vec2 dir = glm::normalize(direction);
    const Vec2 from = centre(current);
    GameObject* best = nullptr;
    float bestScore = 0;
    for (GameObject* c : candidates) {
        if (c == current) continue;
        const Vec2 d = centre(c) - from;
        const float along = glm::dot(d, dir);
        if (along <= 0.5f) continue;
        // A button off to the side counts as farther than one straight ahead.
        const float aside = std::abs(d.x * dir.y - d.y * dir.x);
        const float score = along + 2.0f * aside;
        if (!best || score < bestScore) {
            best = c;
            bestScore = score;
        }
    }
    if (best) focused_ = Handle<GameObject>(best);
}

void EventSystem::submit() {
    GameObject* f = focused();
    if (!f) return;
    PointerEventData data;
    data.pointerId = -1;  // no pointer: the focus itself
    data.position = data.pressPosition = f->getComponent<RectTransform>()->screenRect().center();
    send<IPointerClickHandler>(f, [&](IPointerClickHandler& h) { h.onPointerClick(data); });
}

}  // namespace engine
