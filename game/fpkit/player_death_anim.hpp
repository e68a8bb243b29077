// The survival player's death: shows the Grisk, starts the death animation and
// asks for an ad; the animation's last event shows the game-over screen.
#pragma once

#include "engine/anim/animator.hpp"
#include "engine/core/component.hpp"
#include "engine/core/game_object.hpp"

namespace game {

class PlayerDeathAnim : public engine::Component {
public:
    static PlayerDeathAnim* get() { return INSTANCE.get(); }

    engine::Handle<engine::Animator> animator;  // plays the death when enabled
    engine::Handle<engine::GameObject> griskObject;
    engine::Handle<engine::GameObject> gameoverScreen;

    void start() override;
    void startAnim();
    void showRetryScreen();

private:
    static inline engine::Handle<PlayerDeathAnim> INSTANCE;
};

}  // namespace game
