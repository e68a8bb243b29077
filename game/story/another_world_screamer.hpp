// The Grisk in the forest that runs at the player once its trigger is
// entered, screaming, and vanishes past the line x = 14 or close to the player.
#pragma once

#include <memory>

#include "engine/audio/audio_clip.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/core/component.hpp"
#include "engine/core/game_object.hpp"

namespace game {

class AnotherWorldScreamer : public engine::Component {
public:
    engine::Handle<engine::GameObject> grisk;  // carries an Animator with "run"
    engine::Handle<engine::AudioSource> griskScream;
    std::shared_ptr<const engine::AudioClip> griskScreamClip;
    float griskSpeed = 0.05f;  // units per physics step while running
    engine::Handle<engine::GameObject> player;
    bool griskTriggered = false;

    void fixedUpdate() override;

    void onGriskTriggered();
};

}  // namespace game
