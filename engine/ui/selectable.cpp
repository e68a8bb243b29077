/*
 * Tracks which pointers hold a control, each id once, and whether the control may respond.
 */
#include "engine/ui/selectable.hpp"

#include <algorithm>

#include "engine/core/game_object.hpp"
#include "engine/ui/canvas_group.hpp"

namespace engine {

bool Selectable::isInteractable() const {
    return interactable && isActiveAndEnabled() && CanvasGroup::resolve(gameObject()).interactable;
}

void Selectable::onPointerDown(PointerEventData& data) {
    if (!isInteractable()) return;
    if (std::find(pressedBy_.begin(), pressedBy_.end(), data.pointerId) == pressedBy_.end())
        pressedBy_.push_back(data.pointerId);
}

// No interactable test here: a control switched off while held must still forget the pointer.
void Selectable::onPointerUp(PointerEventData& data) { std::erase(pressedBy_, data.pointerId); }

void Selectable::onDisable() { pressedBy_.clear(); }

}  // namespace engine
