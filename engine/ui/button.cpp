/*
 * Passes a pointer click to onClick, but only while interactable.
 */
#include "engine/ui/button.hpp"

namespace engine {

void Button::onPointerClick(PointerEventData& /*data*/) {
    if (isInteractable()) onClick.invoke();
}

}  // namespace engine
