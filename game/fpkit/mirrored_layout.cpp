/*
 * Records each control's placement as it was when added and works out every layout from that
 * record, not from the live rect, so repeated refreshes never mirror twice.
 */
#include "game/fpkit/mirrored_layout.hpp"

#include "game/shell/settings_prefs.hpp"

namespace game {

void MirroredLayout::add(engine::RectTransform& rect) {
    entries_.push_back({engine::Handle<engine::RectTransform>(rect), rect.anchorMin, rect.anchorMax, rect.pivot,
                        rect.anchoredPosition});
    // Unmirrored, the rect already stands as recorded, so only a mirrored layout has to move it.
    if (mirrored_) refresh();
}

void MirroredLayout::awake() { refresh(); }

void MirroredLayout::refresh() {
    mirrored_ = SettingsPrefs::LeftHanded();
    for (const Entry& e : entries_) {
        engine::RectTransform* r = e.rect.get();
        if (!r) continue;
        if (!mirrored_) {
            r->anchorMin = e.anchorMin;
            r->anchorMax = e.anchorMax;
            r->pivot = e.pivot;
            r->anchoredPosition = e.position;
            continue;
        }
        // x' = 1 - x for fractions, -x for offsets; min and max trade places.
        r->anchorMin = {1 - e.anchorMax.x, e.anchorMin.y};
        // Anchors 0.1 and 0.3 become 0.7 and 0.9, so min stays below max.
        r->anchorMax = {1 - e.anchorMin.x, e.anchorMax.y};
        r->pivot = {1 - e.pivot.x, e.pivot.y};
        r->anchoredPosition = {-e.position.x, e.position.y};
    }
}

void MirroredLayout::refreshAll(engine::Scene& scene) {
    for (MirroredLayout* l : scene.findObjectsOfType<MirroredLayout>(true)) l->refresh();
}

}  // namespace game
