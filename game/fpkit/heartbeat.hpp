// The player's own heart: silent while every Grisk is far, then beating
// faster and louder the closer the nearest one comes. It sits on the player
// (or its camera) and plays through a 2D voice of its own, on game time, so
// the pause stills it.
#pragma once

#include <optional>
#include <string>

#include "engine/audio/audio_source.hpp"
#include "engine/core/component.hpp"
#include "engine/core/routine.hpp"

namespace game {

class Heartbeat : public engine::Component {
public:
    // Objects with this tag are what the heart fears.
    std::string threatTag = "Grisk";
    // Metres: from farDistance in, the heart is heard at its resting rate and
    // quietest; at nearDistance and closer it races at its loudest.
    float nearDistance = 2;
    float farDistance = 20;
    // Beats a minute.
    float restingRate = 60;
    float racingRate = 150;
    float quietVolume = 0.2f;
    float loudVolume = 1;

    // 0 past farDistance, else restingRate..racingRate, rising as the distance falls.
    float beatsPerMinute(float distance) const;
    // 0 past farDistance, else quietVolume..loudVolume.
    float volumeAt(float distance) const;
    // Metres to the nearest active threat, if there is one.
    std::optional<float> nearestThreat() const;

    void start() override;

private:
    // 0 at farDistance (or past it), 1 at nearDistance (or within).
    float closeness(float distance) const;
    engine::Routine beat();

    engine::Handle<engine::AudioSource> voice_;
};

}  // namespace game
