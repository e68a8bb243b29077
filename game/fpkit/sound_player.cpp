/*
 * Each sound method hands playClip its clip and pointers to the settings it wants changed; a null
 * pointer leaves that setting of the one shared audio source as it was. start has to run first,
 * because it fetches that source.
 */
#include "game/fpkit/sound_player.hpp"

#include "engine/core/debug.hpp"
#include "engine/core/game_object.hpp"

namespace game {

namespace {
// Named constants, because playClip takes its settings by pointer and a literal has no address.
constexpr float kFull = 1.0f;
constexpr bool kOnce = false;
constexpr bool kLooped = true;
}  // namespace

void SoundPlayer::start() {
    audioSource = engine::Handle<engine::AudioSource>(gameObject().getComponent<engine::AudioSource>());
}

engine::AudioSource* SoundPlayer::source() {
    engine::AudioSource* s = audioSource.get();
    if (!s) engine::Debug::log("SoundPlayer: no audio source on " + gameObject().path());
    return s;
}

void SoundPlayer::playClip(const Clip& clip, const float* volume, const bool* loop, const float* pitch) {
    engine::AudioSource* s = source();
    if (!s) return;
    s->setClip(clip);
    if (volume) s->setVolume(*volume);
    if (loop) s->setLoop(*loop);
    if (pitch) s->setPitch(*pitch);
    s->play();
}

// Passes no settings, so straight after soundForest the notification loops too, until a later call
// clears the loop flag.
void SoundPlayer::soundNotification() { playClip(notification, nullptr, nullptr, nullptr); }
void SoundPlayer::soundLampBreak() { playClip(lampBreak, &kFull, &kOnce, nullptr); }
void SoundPlayer::soundSafeScreamer() { playClip(safeSCreamerSound, &kFull, &kOnce, &safeSCreamerSoundSpeed); }
void SoundPlayer::soundForest() { playClip(forestSound, &kFull, &kLooped, &kFull); }
void SoundPlayer::soundGriskScream() { playClip(griskScreamSound, &kFull, &kOnce, &kFull); }
void SoundPlayer::soundPshPsh() { playClip(pshpshSound, &kFull, &kOnce, &kFull); }

void SoundPlayer::stopSound() {
    if (engine::AudioSource* s = source()) s->stop();
}

}  // namespace game
