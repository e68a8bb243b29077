// The survival rules on the player object: counts the receipt items picked
// up, kills the player when the shown Grisk comes too close, wins once all
// items are in, and turns the Grisk's distance into grain, glitch and a red
// fog.
//
// Who decides a catch in survival: this component alone, each fixed step (the
// Grisk shown and nearer than killDistance); the Grisk and its spawner only
// move and show it.
#pragma once

#include <cstdint>

#include "engine/core/game_object.hpp"
#include "engine/render/analog_glitch.hpp"
#include "engine/render/film_grain.hpp"
#include "game/fpkit/player_presence.hpp"
#include "game/shell/singleton_with_get.hpp"

namespace game {

class SurvivalPlayer : public SingletonWithGet<SurvivalPlayer>, public PlayerPresence {
public:
    engine::Handle<engine::GameObject> winScreen;
    engine::Handle<engine::FilmGrain> cam;
    engine::Handle<engine::AnalogGlitch> glitch;
    float killDistance = 0;  // 0: the Grisk never kills
    bool canBeDead = true;
    int32_t collectedItems = 0;
    int32_t allItemsCount = 8;
    bool gameover = false;

    void start() override;
    void fixedUpdate() override;

    // How much sooner the Grisk comes: 0.125 before the first item, then the
    // share of the items collected.
    float getCollectedItemsMultiplier() const;
    // To the spawner's Grisk; a very large distance when there is none.
    float getDistanceToGrisk() const;
    void setCameraEffects();
    void survivalWin();
    void onMenuPressed();
    void onRetryPressed();

    bool won() const { return winShown; }

protected:
    SurvivalPlayer* getObject() override { return this; }

private:
    // The win stays true for the rest of the scene; it is announced once.
    bool winShown = false;
};

}  // namespace game
