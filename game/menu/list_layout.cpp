/*
 * Sets the rows' positions afresh every frame from a running offset that skipped rows do not
 * advance, so gaps close by themselves.
 */
#include "game/menu/list_layout.hpp"

#include "engine/core/game_object.hpp"
#include "engine/ui/rect_transform.hpp"

namespace game {

void ListLayout::lateUpdate() {
    float y = 0;
    for (engine::Transform* child : transform().children()) {
        engine::GameObject& row = child->gameObject();
        if (row.isDestroying() || !row.activeSelf()) continue;
        if (auto* rect = row.getComponent<engine::RectTransform>()) rect->anchoredPosition.y = y;
        // With spacing 60 and the second of three rows inactive, the others stand at 0 and 60.
        y += spacing;
    }
}

}  // namespace game
