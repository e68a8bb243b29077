/*
 * Keeps one voice's settings and passes them to the current engine's audio backend, which does the
 * playing. Setters store first and then push, so a change reaches a sounding voice at once and an
 * idle one at its next play(). Enabling registers the source with the audio system, whose frame
 * pass then calls followObject() to carry the object's movement to the backend; disabling stops
 * the voice and unregisters it. Without an audio system, settings are still kept but nothing
 * sounds.
 */
#include "engine/audio/audio_source.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/audio/audio_system.hpp"
#include "engine/core/debug.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/scene.hpp"

namespace engine {

namespace {
AudioBackend* backend() {
    AudioSystem* s = AudioSystem::find();
    return s ? &s->backend() : nullptr;
}
}  // namespace

AudioSource::AudioSource() : voice_(Engine::current().newId<AudioSource>()) {}

void AudioSource::setClip(std::shared_ptr<const AudioClip> clip) {
    // Setting the same clip again must not cut off the sound that is playing.
    if (clip == settings_.clip) return;
    stop();
    settings_.clip = std::move(clip);
}

void AudioSource::setVolume(float volume) {
    // Tested before the clamp, which would let NaN through into the settings.
    if (std::isnan(volume)) {
        Debug::log("audio source " + gameObject().path() + ": volume NaN ignored");
        return;
    }
    const float clamped = std::clamp(volume, 0.0f, 1.0f);
    if (clamped != volume)
        Debug::log("audio source " + gameObject().path() + ": volume " + std::to_string(volume) + " clamped to " +
                   std::to_string(clamped));
    settings_.volume = clamped;
    pushSettings();
}

void AudioSource::setPitch(float pitch) {
    if (std::isnan(pitch) || pitch <= 0) {
        Debug::log("audio source " + gameObject().path() + ": pitch " + std::to_string(pitch) + " ignored");
        return;
    }
    const float clamped = std::min(pitch, kMaxPitch);
    if (clamped != pitch)
        Debug::log("audio source " + gameObject().path() + ": pitch " + std::to_string(pitch) + " clamped to " +
                   std::to_string(clamped));
    settings_.pitch = clamped;
    pushSettings();
}

void AudioSource::setLoop(bool loop) {
    settings_.loop = loop;
    pushSettings();
}

void AudioSource::setIgnoreTimeScale(bool ignore) {
    settings_.ignoreTimeScale = ignore;
    pushSettings();
}

void AudioSource::setGroup(AudioGroup group) {
    settings_.group = group;
    pushSettings();
}

void AudioSource::set2D(bool flat) {
    settings_.spatial = !flat;
    pushSettings();
}

void AudioSource::setEchoes(bool echoes) {
    settings_.echoes = echoes;
    pushSettings();
}

void AudioSource::setOcclusion(float amount) {
    const float a = std::isnan(amount) ? 0.0f : std::clamp(amount, 0.0f, 1.0f);
    // The wall test repeats its answer for sounds that have not changed sides, so an equal value
    // skips the backend update.
    if (a == settings_.occlusion) return;
    settings_.occlusion = a;
    pushSettings();
}

Vec3 AudioSource::worldPosition() const { return gameObject().transform().position(); }

void AudioSource::setReferenceDistance(float metres) {
    // Written as a negation so that NaN, which fails every comparison, is refused along with zero
    // and negatives.
    if (!(metres > 0) || !std::isfinite(metres)) {
        Debug::log("audio source " + gameObject().path() + ": reference distance " + std::to_string(metres) +
                   " ignored");
        return;
    }
    settings_.referenceDistance = metres;
    // The maximum never drops below the reference: with a maximum of 60, a reference of 80 raises
    // it to 80.
    settings_.maxDistance = std::max(settings_.maxDistance, metres);
    pushSettings();
}

void AudioSource::setMaxDistance(float metres) {
    if (!(metres > 0) || !std::isfinite(metres)) {
        Debug::log("audio source " + gameObject().path() + ": max distance " + std::to_string(metres) + " ignored");
        return;
    }
    settings_.maxDistance = std::max(metres, settings_.referenceDistance);
    pushSettings();
}

float AudioSource::heardGain() const {
    AudioSystem* s = AudioSystem::find();
    // Works on a copy because the stored position is refreshed only by play() and followObject(),
    // so an idle source's may be stale. Without an audio system the listener is taken to be at the
    // origin. Volume, group gain and occlusion are not part of the result.
    AudioPlayback here = settings_;
    here.position = gameObject().transform().position();
    return distanceGain(here, s ? s->backend().listener() : AudioListenerPose{});
}

void AudioSource::followObject(AudioBackend& b) {
    // A silent source has nowhere to be heard from; play() takes the object's
    // place when it starts. A horde has hundreds of sources, most of them quiet.
    if (!settings_.spatial || !b.isPlaying(voice_)) return;
    const Vec3 p = gameObject().transform().position();
    // An object that has not moved costs no backend call.
    if (p == settings_.position) return;
    settings_.position = p;
    b.move(voice_, p);
}

void AudioSource::pushSettings() {
    // An idle voice needs no update, since play() hands over the whole settings.
    if (AudioBackend* b = backend(); b && b->isPlaying(voice_)) b->update(voice_, settings_);
}

void AudioSource::play() {
    if (!isActiveAndEnabled()) {
        Debug::log("audio source " + gameObject().path() + " is disabled or inactive; not played");
        return;
    }
    if (!settings_.clip) {
        Debug::log("audio source " + gameObject().path() + " has no clip to play");
        return;
    }
    AudioSystem* system = AudioSystem::find();
    if (!system) {
        Debug::log("no audio system installed; " + gameObject().path() + " not played");
        return;
    }
    // followObject() passes over idle voices, so the position may date from an earlier play.
    settings_.position = gameObject().transform().position();
    // A sound started before the frame's listener update hears from where the camera is now.
    system->refreshListener();
    system->backend().play(voice_, settings_);
    system->notifyPlayed(*this);
}

void AudioSource::stop() {
    if (AudioBackend* b = backend()) b->stop(voice_);
}

bool AudioSource::isPlaying() const {
    AudioBackend* b = backend();
    return b && b->isPlaying(voice_);
}

double AudioSource::time() const {
    AudioBackend* b = backend();
    return b ? b->time(voice_) : 0;
}

void AudioSource::onEnable() {
    // Registered before playing, so an observer told of the sound finds the source already listed.
    // The engine is reached through the object's scene here, while play() uses the current one.
    if (auto* s = gameObject().scene().engine().findSystem<AudioSystem>()) s->addSource(*this);
    if (playWhenEnabled && settings_.clip) play();
}

void AudioSource::onDisable() {
    stop();
    if (auto* s = gameObject().scene().engine().findSystem<AudioSystem>()) s->removeSource(*this);
}

void AudioSource::onDestroy() { stop(); }

}  // namespace engine
