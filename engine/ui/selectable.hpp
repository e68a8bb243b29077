// Base of the controls the player operates. A control responds only while it
// is interactable: its own flag, every canvas group above it, and it being
// enabled on an active object. A control that does not respond still takes
// the touches that land on it; they do not fall through to what is behind.
#pragma once

#include <vector>

#include "engine/core/component.hpp"
#include "engine/ui/event_handlers.hpp"

namespace engine {

class Selectable : public Component, public IPointerDownHandler, public IPointerUpHandler {
public:
    bool interactable = true;

    bool isInteractable() const;
    // Held down by at least one pointer right now (for the pressed look).
    bool isPressed() const { return !pressedBy_.empty() && isInteractable(); }

    void onPointerDown(PointerEventData& data) override;
    void onPointerUp(PointerEventData& data) override;
    void onDisable() override;

private:
    std::vector<int> pressedBy_;  // pointer ids
};

}  // namespace engine
