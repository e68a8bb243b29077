// The left-handed layout: the controls it lists (the move stick, the look
// area, fire, reload, action) swap sides, mirrored about the screen's centre
// line, while the player's setting is on. refreshAll() applies a change at once.
#pragma once

#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/scene.hpp"
#include "engine/ui/rect_transform.hpp"

namespace game {

class MirroredLayout : public engine::Component {
public:
    // Each is mirrored about its parent's centre line; a child of a mirrored
    // element is listed too when it sits off its parent's centre.
    void add(engine::RectTransform& rect);

    void awake() override;
    // Lays the controls out for the stored setting.
    void refresh();
    bool mirrored() const { return mirrored_; }

    // Every layout of the scene, after the setting changed.
    static void refreshAll(engine::Scene& scene);

private:
    struct Entry {
        engine::Handle<engine::RectTransform> rect;
        engine::Vec2 anchorMin, anchorMax, pivot, position;  // as built: right-handed
    };
    std::vector<Entry> entries_;
    bool mirrored_ = false;
};

}  // namespace game
