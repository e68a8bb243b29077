// The screen area that turns the view: every drag over it goes to the camera controller.
#pragma once

#include "engine/core/component.hpp"
#include "engine/ui/event_handlers.hpp"

namespace game {

class LookJoystickHandler : public engine::Component, public engine::IDragHandler {
public:
    void onDrag(engine::PointerEventData& eventData) override;
};

}  // namespace game
