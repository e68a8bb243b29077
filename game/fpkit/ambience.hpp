// A scene's sound bed: one looping clip, 2D, faded in when the scene starts
// (menu music, a house's room tone, wind over the shooter's yard). Scenes
// add one per loop they want; it goes with the scene.
//
// A bed runs on real time, so a scene is never dead silent: while game time
// stands still (the pause panel) it plays on, ducked, and comes back up when
// the game goes on.
#pragma once

#include <string>

#include "engine/audio/audio_backend.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/core/component.hpp"

namespace game {

class Ambience : public engine::Component {
public:
    // The share of the volume a bed keeps while the game is paused (-12 dB).
    static constexpr float kPausedShare = 0.25f;
    // Seconds the duck takes each way.
    static constexpr float kDuckSeconds = 0.4f;

    // A clip of the synth by name ("music", "house", "forest", ...).
    std::string clip;
    float volume = 0.5f;
    // Music follows the music volume, anything else the effects.
    engine::AudioGroup group = engine::AudioGroup::Effects;
    // Seconds of game time to reach the volume.
    float fadeIn = 2;

    void start() override;
    void update() override;

    // The share of a bed's volume for now, moved on from `duck` by a frame of
    // `dt` real seconds: down while game time stands still, back up after.
    static float duckStep(float duck, float dt);

private:
    void apply();

    engine::Handle<engine::AudioSource> source_;
    float faded_ = 0;
    float duck_ = 1;
};

// The same duck for a looping source that game code plays itself (the
// story's music, which its cut-scenes switch to the forest's wind and the
// house's tone): on the same object, it keeps the source going on real time
// under the pause, at the share of the volume the source had when it started.
class PauseDuck : public engine::Component {
public:
    void start() override;
    void update() override;

private:
    engine::Handle<engine::AudioSource> source_;
    float volume_ = 1;
    float duck_ = 1;
};

}  // namespace game
