// The fire button: held down it fires, released it stops, dragged it also
// turns the view.
#pragma once

#include "engine/core/component.hpp"
#include "engine/ui/event_handlers.hpp"
#include "engine/ui/rect_transform.hpp"

namespace game {

class FireButtonHandler : public engine::Component,
                          public engine::IPointerDownHandler,
                          public engine::IPointerUpHandler,
                          public engine::IDragHandler {
public:
    engine::Handle<engine::RectTransform> buttonRect;

    void start() override;
    void onPointerDown(engine::PointerEventData& eventData) override;
    void onPointerUp(engine::PointerEventData& eventData) override;
    void onDrag(engine::PointerEventData& eventData) override;
};

}  // namespace game
