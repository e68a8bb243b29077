// The glitching TV: the intro starts its noise, and its button turns it off
// for good (with an interstitial ad).
#pragma once

#include <memory>

#include "engine/audio/audio_clip.hpp"
#include "engine/core/game_object.hpp"
#include "game/fpkit/object_visible_checker.hpp"

namespace game {

class TV : public ObjectVisibleChecker {
public:
    engine::Handle<engine::GameObject> tvButton;
    engine::Handle<engine::GameObject> player;
    std::shared_ptr<const engine::AudioClip> tvGlitch;  // played looped on this object's audio source

    void setup() override;
    void OnObjectVisibilityChanged(bool visible) override;

    void onTvButtonClicked();
    void soundTvGlitch();
};

}  // namespace game
