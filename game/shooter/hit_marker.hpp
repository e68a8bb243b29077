// The brief X over the crosshair that tells the player a bullet struck a
// Grisk: shown at once, then faded out; red when the hit was a kill. Each hit
// starts it afresh, so a burst keeps it lit.
#pragma once

#include "engine/core/handle.hpp"
#include "engine/ui/canvas_group.hpp"
#include "engine/ui/image.hpp"
#include "game/shell/singleton_with_get.hpp"

namespace game {

class HitMarker : public SingletonWithGet<HitMarker> {
public:
    float holdSeconds = 0.08f;  // fully shown, so a single hit is seen
    float fadeSeconds = 0.22f;
    engine::Vec4 hitColor{1, 1, 1, 1};
    engine::Vec4 killColor{1.0f, 0.25f, 0.2f, 1};

    void start() override;
    void Show(bool kill);

protected:
    HitMarker* getObject() override { return this; }

private:
    engine::Handle<engine::CanvasGroup> group_;
    engine::Handle<engine::Image> image_;
};

}  // namespace game
