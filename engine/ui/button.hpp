// A button: onClick fires when a touch that went down on it is lifted over
// it again, while it is interactable.
#pragma once

#include "engine/ui/selectable.hpp"
#include "engine/ui/ui_event.hpp"

namespace engine {

class Button : public Selectable, public IPointerClickHandler {
public:
    UiEvent<> onClick;

    void onPointerClick(PointerEventData& data) override;
};

}  // namespace engine
