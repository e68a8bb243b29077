#include "engine/ui/canvas_group.hpp"

#include "engine/core/game_object.hpp"

namespace engine {

namespace {
// NaN reads as 0: a broken fade hides rather than flashes.
float clamp01(float a) { return a > 0 ? (a < 1 ? a : 1) : 0; }
}  // namespace

CanvasGroup::State CanvasGroup::applyTo(State inherited) const {
    if (ignoreParentGroups) inherited = State{};
    return {inherited.alpha * clamp01(alpha), inherited.interactable && interactable,
            inherited.blocksRaycasts && blocksRaycasts};
}

CanvasGroup::State CanvasGroup::resolve(const GameObject& o) {
    // Multiplying and AND-ing do not depend on order, so the walk can go upwards.
    State s;
    for (const Transform* t = &o.transform(); t; t = t->parent()) {
        bool stop = false;
        for (CanvasGroup* g : t->gameObject().getComponents<CanvasGroup>()) {
            if (!g->isActiveAndEnabled()) continue;
            const State one = g->applyTo(State{});
            s = {s.alpha * one.alpha, s.interactable && one.interactable, s.blocksRaycasts && one.blocksRaycasts};
            stop = stop || g->ignoreParentGroups;
        }
        if (stop) break;
    }
    return s;
}

}  // namespace engine
