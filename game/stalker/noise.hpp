// The story's haunting between the scripted screamers: on the camera, an
// endless routine waits a random pause, then flashes the film grain, hisses
// and now and then puts the Grisk in front of the player for a moment. It
// stays silent until the player has passed the safe screamer.
#pragma once

#include <cstdint>

#include "engine/core/component.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/math.hpp"
#include "engine/core/routine.hpp"
#include "engine/render/film_grain.hpp"
#include "game/fpkit/sound_player.hpp"

namespace game {

class Noise : public engine::Component {
public:
    engine::Handle<engine::FilmGrain> cam;      // taken from this object at start
    engine::Handle<SoundPlayer> player;         // its object is the player
    engine::Handle<engine::GameObject> grisk;   // shown during some bursts
    float radius = 1;
    int32_t maxNoiseDelay = 45;  // exclusive, whole seconds
    int32_t minNoiseDelay = 10;  // inclusive

    void start() override;

    // A free place in front of the player, or the zero vector when none was found.
    engine::Vec3 getGriskPosiblePosition();
    bool isNoOtherObjects(const engine::Vec3& position);

    static constexpr int kPlaceTries = 5;
    static constexpr float kShowChance = 0.7f;    // the Grisk shows when a draw is above this
    static constexpr float kRestingGrain = 0.138f;

private:
    engine::Routine makeNoise();
    // The story player on the player's object, when there is one.
    bool safeScreamerPassed() const;
};

}  // namespace game
