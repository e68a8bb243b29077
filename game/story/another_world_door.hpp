// The door from the forest back into the house: without the receipt it only
// puzzles the player; with it, the house returns with the circles and the
// items of the receipt.
#pragma once

#include <memory>

#include "engine/audio/audio_clip.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/core/component.hpp"
#include "engine/core/game_object.hpp"
#include "game/stalker/noise.hpp"

namespace game {

class AnotherWorldDoor : public engine::Component {
public:
    engine::Handle<engine::GameObject> player;  // Player, DialogHelper, character controller
    engine::Handle<engine::GameObject> environment;
    engine::Handle<engine::GameObject> govno;         // the circles on the floor
    engine::Handle<engine::GameObject> govnoObjects;  // the items to collect
    engine::Handle<engine::GameObject> anotherWorld;
    engine::Handle<Noise> noise;
    engine::Handle<engine::AudioSource> music;
    std::shared_ptr<const engine::AudioClip> houseSound;

    void onTriggerEnter(engine::Collider& other) override;

    void onDoorEntered();
};

}  // namespace game
