#include "game/shooter/hit_marker.hpp"

#include "engine/core/game_object.hpp"
#include "engine/tween/sequence.hpp"
#include "engine/tween/tween.hpp"
#include "engine/ui/ui_tweens.hpp"

namespace game {

void HitMarker::start() {
    group_ = engine::Handle<engine::CanvasGroup>(gameObject().getComponent<engine::CanvasGroup>());
    image_ = engine::Handle<engine::Image>(gameObject().getComponent<engine::Image>());
    if (auto* g = group_.get()) g->alpha = 0;
}

void HitMarker::Show(bool kill) {
    engine::CanvasGroup* g = group_.get();
    if (!g) return;
    // The fade of the hit before would dim this one.
    engine::killTweensOf(engine::Handle<engine::GameObject>(gameObject()));
    if (auto* img = image_.get()) img->color = kill ? killColor : hitColor;
    g->alpha = 1;
    // A kick outwards that settles, so two hits in a row read as two.
    transform().setLocalScale({1.3f, 1.3f, 1});
    engine::tweenScale(transform(), engine::Vec3(1, 1, 1), holdSeconds + fadeSeconds);
    engine::Sequence::create().appendInterval(holdSeconds).append(engine::tweenFade(*g, 0, fadeSeconds));
}

}  // namespace game
