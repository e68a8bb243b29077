// The screamer at the opened safe: the safe door swings, the camera rises and
// locks onto the Grisk's head as it runs in, a shot, a black screen, and the
// player wakes in the other world. The screamer's own animation calls the
// handlers in order: setOpenSafe, setHasPistol, startGriskAnim, shotSound,
// startDeath.
#pragma once

#include <memory>

#include "engine/anim/animator.hpp"
#include "engine/audio/audio_clip.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/core/component.hpp"
#include "engine/core/game_object.hpp"
#include "game/stalker/noise.hpp"

namespace game {

class SafeScreamer : public engine::Component {
public:
    using Clip = std::shared_ptr<const engine::AudioClip>;

    engine::Handle<engine::GameObject> griskHead;  // the camera aims 0.3 above it
    engine::Handle<engine::GameObject> cam;
    engine::Handle<engine::AudioSource> audioSource;  // plays the shot
    Clip shot;
    engine::Handle<engine::AudioSource> music;
    Clip forestSound;
    engine::Handle<engine::Animator> griskAnim;  // "run"
    engine::Handle<engine::GameObject> blackScreen;
    engine::Handle<engine::GameObject> fireBtn;
    // The safe's own component; only destroyed here, so its type stays unknown.
    engine::Handle<engine::Component> safe;
    engine::Handle<engine::GameObject> safeDoor;
    engine::Handle<engine::GameObject> player;  // Player, SoundPlayer, character controller
    engine::Handle<engine::GameObject> joysticks;
    engine::Handle<engine::GameObject> anotherWorld;
    engine::Handle<engine::GameObject> environment;
    engine::Handle<Noise> noise;
    engine::Handle<engine::AudioSource> griskScream;
    bool hasPistol = false;
    bool openSafe = false;

    void start() override;
    void fixedUpdate() override;
    void onDestroy() override;

    void setOpenSafe();
    void setHasPistol();
    void startGriskAnim();
    void shotSound();
    void startDeath();

private:
    void turnCamera();
    void swingSafeDoor();
    engine::Routine destroyScreamer();
};

}  // namespace game
