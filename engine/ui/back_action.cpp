/*
 * Reports back as handled after firing onBackPressed, unless canvas groups make it
 * non-interactable.
 */
#include "engine/ui/back_action.hpp"

#include "engine/ui/canvas_group.hpp"

namespace engine {

bool BackAction::onBack() {
    if (!CanvasGroup::resolve(gameObject()).interactable) return false;
    onBackPressed.invoke();
    return true;
}

}  // namespace engine
