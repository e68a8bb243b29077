// Fades and locks a whole subtree of UI at once: its alpha multiplies into
// every graphic below it, interactable=false makes every selectable below it
// ignore the player, and blocksRaycasts=false lets touches pass through the
// subtree to whatever is underneath. Nested groups multiply their alphas and
// AND their flags, up to a group with ignoreParentGroups. A disabled group
// has no effect.
#pragma once

#include "engine/core/component.hpp"

namespace engine {

class CanvasGroup : public Component {
public:
    float alpha = 1.0f;  // read as clamped to 0..1
    bool interactable = true;
    bool blocksRaycasts = true;
    bool ignoreParentGroups = false;

    struct State {
        float alpha = 1.0f;
        bool interactable = true;
        bool blocksRaycasts = true;
    };

    // What the enabled groups on `o` and above it add up to.
    static State resolve(const GameObject& o);
    // `inherited` with this group applied on top of it.
    State applyTo(State inherited) const;
};

}  // namespace engine
