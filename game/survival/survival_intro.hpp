// Holds the survival player back while the scene's opening animation plays;
// the animation's last event hands over to play.
#pragma once

#include "engine/core/component.hpp"
#include "engine/core/game_object.hpp"
#include "engine/ui/canvas.hpp"

namespace game {

class SurvivalIntro : public engine::Component {
public:
    engine::Handle<engine::GameObject> player;  // inactive while the intro plays
    engine::Handle<engine::Canvas> canvas;      // disabled while the intro plays

    void animationFinished();
};

}  // namespace game
