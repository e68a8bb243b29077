// What "back" does while this element is on screen: the scene wires it to
// the handler that closes its panel (or, on a pause button, opens the pause
// panel). The topmost one on screen takes the key; one under a canvas group
// that is not interactable lets it pass.
#pragma once

#include "engine/core/component.hpp"
#include "engine/ui/event_handlers.hpp"
#include "engine/ui/ui_event.hpp"

namespace engine {

class BackAction : public Component, public IBackHandler {
public:
    UiEvent<> onBackPressed;
    // False on a control that opens something (the pause button): it takes
    // back only when nothing on screen closes.
    bool closesPanel = true;

    bool onBack() override;
    bool closes() const override { return closesPanel; }
};

}  // namespace engine
