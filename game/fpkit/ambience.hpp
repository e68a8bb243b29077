// A scene's sound bed: one looping clip, 2D, faded in when the scene starts
// (menu music, a house's room tone, wind over the shooter's yard). Scenes
// add one per loop they want; it goes with the scene.
#pragma once

#include <string>

#include "engine/audio/audio_backend.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/core/component.hpp"

namespace game {

class Ambience : public engine::Component {
public:
    // A clip of the synth by name ("music", "house", "forest", ...).
    std::string clip;
    float volume = 0.5f;
    // Music follows the music volume, anything else the effects.
    engine::AudioGroup group = engine::AudioGroup::Effects;
    // Seconds of game time to reach the volume.
    float fadeIn = 2;

    void start() override;
    void update() override;

private:
    engine::Handle<engine::AudioSource> source_;
    float faded_ = 0;
};

}  // namespace game
