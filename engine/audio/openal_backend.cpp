#include "engine/audio/openal_backend.hpp"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>
#if GRISK_HAVE_ALSA
#include <alsa/asoundlib.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iostream>

#include "engine/audio/openal_reverb.hpp"
#include "engine/audio/sound_synth.hpp"
#include "engine/audio/wav_file.hpp"
#include "engine/core/debug.hpp"
#include "engine/core/engine.hpp"

namespace engine {

struct OpenAlBackend::Device {
    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
    LPALCRENDERSAMPLESSOFT renderSamples = nullptr;  // set for offline devices only
    int channels = 1;
    bool hrtf = false;
    std::unique_ptr<OpenAlReverb> reverb;  // null: the device plays dry

    ~Device() {
        if (context) {
            alcMakeContextCurrent(context);
            reverb.reset();
        }
        if (alcGetCurrentContext() == context) alcMakeContextCurrent(nullptr);
        if (context) alcDestroyContext(context);
        if (device) alcCloseDevice(device);
    }
};

namespace {

#if GRISK_HAVE_ALSA
// ALSA's error handler: what it has to say about a missing card is what our
// one warning line says.
void quietAlsa(const char*, int, const char*, int, const char*, ...) {}
#endif

// Sound libraries below OpenAL print their own complaints (eight lines from
// ALSA without a card); the game has its one warning instead. Whoever wants
// OpenAL Soft's log sets ALSOFT_LOGLEVEL themselves.
void quietSoundLibraries() {
    setenv("ALSOFT_LOGLEVEL", "0", 0);
#if GRISK_HAVE_ALSA
    snd_lib_error_set_handler(quietAlsa);
#endif
}

double timeScale() { return Engine::hasCurrent() ? Engine::current().timeState().timeScale : 1.0; }

// Seconds one room's echo takes to become the next one's; without a running
// engine (tools, tests of the mix alone) a new room is there at once.
constexpr float kReverbGlide = 0.6f;

bool gameTimeStill(const AudioPlayback& p) { return !p.ignoreTimeScale && timeScale() <= 0; }

// The engine is left-handed (+Z forward), OpenAL right-handed.
void toAl(const Vec3& v, ALfloat out[3]) {
    out[0] = v.x;
    out[1] = v.y;
    out[2] = -v.z;
}

// The context's attributes: the output limiter (many loud voices must not clip),
// one effect send per source, HRTF for a real device where it is offered, and
// the loopback's format. Zero-terminated.
std::vector<ALCint> contextAttributes(ALCdevice* device, bool offline, int sampleRate, int channels) {
    std::vector<ALCint> a;
    if (alcIsExtensionPresent(device, "ALC_SOFT_output_limiter")) a.insert(a.end(), {ALC_OUTPUT_LIMITER_SOFT, ALC_TRUE});
    if (alcIsExtensionPresent(device, "ALC_EXT_EFX")) a.insert(a.end(), {ALC_MAX_AUXILIARY_SENDS, 1});
    if (offline) {
        a.insert(a.end(), {ALC_FORMAT_CHANNELS_SOFT, channels == 2 ? ALC_STEREO_SOFT : ALC_MONO_SOFT,
                           ALC_FORMAT_TYPE_SOFT, ALC_FLOAT_SOFT, ALC_FREQUENCY, sampleRate});
    } else if (alcIsExtensionPresent(device, "ALC_SOFT_HRTF")) {
        ALCint count = 0;
        alcGetIntegerv(device, ALC_NUM_HRTF_SPECIFIERS_SOFT, 1, &count);
        if (count > 0) a.insert(a.end(), {ALC_HRTF_SOFT, ALC_TRUE});
    }
    a.push_back(0);
    return a;
}

}  // namespace

std::unique_ptr<AudioBackend> OpenAlBackend::create() {
    quietSoundLibraries();
    auto d = std::make_unique<Device>();
    d->device = alcOpenDevice(nullptr);
    if (d->device) d->context = alcCreateContext(d->device, contextAttributes(d->device, false, 0, 0).data());
    if (!d->context) {
        std::cerr << "warning: no sound device; the game runs silent" << std::endl;
        return std::make_unique<NullAudioBackend>();
    }
    return std::unique_ptr<AudioBackend>(new OpenAlBackend(std::move(d)));
}

std::unique_ptr<OpenAlBackend> OpenAlBackend::createOffline(int sampleRate, int channels) {
    if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback")) return nullptr;
    auto open = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
    auto d = std::make_unique<Device>();
    d->renderSamples = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
    if (!open || !d->renderSamples) return nullptr;
    d->device = open(nullptr);
    if (!d->device) return nullptr;
    d->channels = channels == 2 ? 2 : 1;
    d->context = alcCreateContext(d->device, contextAttributes(d->device, true, sampleRate, d->channels).data());
    if (!d->context) return nullptr;
    return std::unique_ptr<OpenAlBackend>(new OpenAlBackend(std::move(d)));
}

OpenAlBackend::OpenAlBackend(std::unique_ptr<Device> device) : device_(std::move(device)) {
    bind();
    alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
    if (alcIsExtensionPresent(device_->device, "ALC_SOFT_HRTF")) {
        ALCint status = 0;
        alcGetIntegerv(device_->device, ALC_HRTF_SOFT, 1, &status);
        device_->hrtf = status == ALC_TRUE;
    }
    device_->reverb = OpenAlReverb::create(device_->device);
    AudioBackend::setListener(AudioListenerPose{});
    setListener(listener());
}

bool OpenAlBackend::hasReverb() const { return device_->reverb != nullptr; }
bool OpenAlBackend::hasHrtf() const { return device_->hrtf; }

OpenAlBackend::~OpenAlBackend() {
    bind();
    // Buffers cannot be deleted while a source holds them.
    for (auto& [id, v] : voices_) freeSources_.push_back(v.source);
    for (ALuint s : freeSources_) {
        alSourceStop(s);
        alDeleteSources(1, &s);
    }
    for (auto& [clip, b] : buffers_) alDeleteBuffers(1, &b.buffer);
}

void OpenAlBackend::bind() const {
    // One context is current per process; tests may hold more than one backend.
    if (alcGetCurrentContext() != device_->context) alcMakeContextCurrent(device_->context);
}

std::vector<int16_t> OpenAlBackend::pcmFor(const AudioClip& clip, int& sampleRate) {
    std::vector<float> mono;
    if (clip.hasSamples()) {
        sampleRate = clip.sampleRate();
        const size_t ch = static_cast<size_t>(clip.channels());
        const auto& in = clip.samples();
        mono.resize(in.size() / ch);
        for (size_t i = 0; i < mono.size(); ++i) {
            float sum = 0;
            for (size_t c = 0; c < ch; ++c) sum += in[i * ch + c];
            mono[i] = sum / static_cast<float>(ch);
        }
    } else if (SoundSynth::knows(clip.name())) {
        // The game clock ends the voice at the placeholder's length, so the
        // sound is fitted to it, faded if cut short.
        auto made = SoundSynth::byName(clip.name());
        sampleRate = made->sampleRate();
        mono = made->samples();
        const auto want = static_cast<size_t>(std::llround(clip.length() * sampleRate));
        if (want < mono.size()) {
            mono.resize(want);
            const size_t fade = std::min(want, static_cast<size_t>(sampleRate / 50));
            for (size_t i = 0; i < fade; ++i) mono[want - 1 - i] *= static_cast<float>(i) / static_cast<float>(fade);
        } else {
            mono.resize(want, 0.0f);
        }
    } else {
        sampleRate = clip.sampleRate();
        mono.assign(static_cast<size_t>(std::llround(clip.length() * sampleRate)), 0.0f);
    }
    std::vector<int16_t> pcm(std::max<size_t>(mono.size(), 1), 0);
    // As the baked sounds are stored, so a baked sound plays as the synth's would.
    for (size_t i = 0; i < mono.size(); ++i) pcm[i] = WavFile::toPcm16(mono[i]);
    return pcm;
}

ALuint OpenAlBackend::bufferFor(const std::shared_ptr<const AudioClip>& clip) {
    auto it = buffers_.find(clip.get());
    if (it != buffers_.end()) return it->second.buffer;
    int rate = 0;
    const std::vector<int16_t> pcm = pcmFor(*clip, rate);
    ALuint b = 0;
    alGetError();
    alGenBuffers(1, &b);
    alBufferData(b, AL_FORMAT_MONO16, pcm.data(), static_cast<ALsizei>(pcm.size() * sizeof(int16_t)), rate);
    if (alGetError() != AL_NO_ERROR) {
        Debug::log("audio: clip " + clip->name() + " could not be given to the device; it plays silent");
        if (alIsBuffer(b)) alDeleteBuffers(1, &b);
        b = 0;
    }
    buffers_[clip.get()] = Buffer{clip, b};
    return b;
}

void OpenAlBackend::apply(Voice& v) {
    const AudioPlayback& p = v.playback;
    const double scale = p.ignoreTimeScale ? 1.0 : std::max(timeScale(), 0.0);
    alSourcef(v.source, AL_GAIN, std::clamp(p.volume, 0.0f, 1.0f) * groupGain(p.group) * occlusionGain(p.occlusion));
    // Only when it changes: every voice is applied every frame, and most are never walled off.
    if (device_->reverb && v.muffled != p.occlusion) {
        device_->reverb->muffle(v.source, 1 - (1 - kOcclusionGainHf) * std::clamp(p.occlusion, 0.0f, 1.0f));
        v.muffled = p.occlusion;
    }
    // A pitch of 0 is not allowed; time scale 0 holds the source instead.
    alSourcef(v.source, AL_PITCH, static_cast<float>(std::max(1e-3, p.pitch * (scale > 0 ? scale : 1.0))));
    alSourcei(v.source, AL_LOOPING, p.loop ? AL_TRUE : AL_FALSE);
    place(v);
    const bool hold = appPaused_ || gameTimeStill(p);
    ALint state = 0;
    alGetSourcei(v.source, AL_SOURCE_STATE, &state);
    if (hold && !v.held) {
        if (state == AL_PLAYING) alSourcePause(v.source);
    } else if (!hold && v.held) {
        // Only what we held: a source the device already finished must not start over.
        if (state == AL_PAUSED || state == AL_INITIAL) alSourcePlay(v.source);
    }
    v.held = hold;
}

void OpenAlBackend::place(const Voice& v) {
    const AudioPlayback& p = v.playback;
    // A 2D voice rides on the listener with no fall-off: the UI and music.
    alSourcei(v.source, AL_SOURCE_RELATIVE, p.spatial ? AL_FALSE : AL_TRUE);
    ALfloat at[3] = {0, 0, 0};
    if (p.spatial) toAl(p.position, at);
    alSourcefv(v.source, AL_POSITION, at);
    alSourcef(v.source, AL_ROLLOFF_FACTOR, p.spatial ? 1.0f : 0.0f);
    alSourcef(v.source, AL_REFERENCE_DISTANCE, p.referenceDistance);
    alSourcef(v.source, AL_MAX_DISTANCE, p.maxDistance);
    if (device_->reverb) device_->reverb->route(v.source, p.spatial || p.echoes);
}

void OpenAlBackend::move(VoiceId id, const Vec3& position) {
    auto it = voices_.find(id);
    if (it == voices_.end()) return;
    it->second.playback.position = position;
    if (!it->second.playback.spatial) return;
    bind();
    ALfloat at[3];
    toAl(position, at);
    alSourcefv(it->second.source, AL_POSITION, at);
}

void OpenAlBackend::setListener(const AudioListenerPose& pose) {
    AudioBackend::setListener(pose);
    bind();
    ALfloat at[3], orientation[6];
    toAl(pose.position, at);
    alListenerfv(AL_POSITION, at);
    toAl(pose.forward, orientation);
    toAl(pose.up, orientation + 3);
    alListenerfv(AL_ORIENTATION, orientation);
}

void OpenAlBackend::setReverb(ReverbPreset preset) {
    AudioBackend::setReverb(preset);
    if (!device_->reverb) return;
    bind();
    device_->reverb->load(preset, Engine::hasCurrent() ? kReverbGlide : 0.0f);
}

float OpenAlBackend::reverbBlend() const { return device_->reverb ? device_->reverb->blend() : 1.0f; }

void OpenAlBackend::play(VoiceId id, const AudioPlayback& playback) {
    clock_.play(id, playback);
    if (!playback.clip) return;
    bind();
    auto it = voices_.find(id);
    if (it == voices_.end()) {
        ALuint s = 0;
        if (!freeSources_.empty()) {
            s = freeSources_.back();
            freeSources_.pop_back();
        } else {
            alGetError();
            alGenSources(1, &s);
            if (alGetError() != AL_NO_ERROR) {
                Debug::log("audio: out of device voices; " + playback.clip->name() + " plays silent");
                return;
            }
        }
        it = voices_.emplace(id, Voice{s, playback, false}).first;
    }
    Voice& v = it->second;
    // Rewound rather than stopped: a rewound source is the one state that
    // playing starts from the beginning and apply() is allowed to start.
    alSourceRewind(v.source);
    alSourcei(v.source, AL_BUFFER, static_cast<ALint>(bufferFor(playback.clip)));
    v.playback = playback;
    v.held = true;  // rewound and waiting; apply() starts it unless it must hold
    apply(v);
}

void OpenAlBackend::update(VoiceId id, const AudioPlayback& playback) {
    if (!clock_.isPlaying(id)) return;
    clock_.update(id, playback);
    auto it = voices_.find(id);
    if (it == voices_.end()) return;
    bind();
    // The clip is the one it started with: a source changes clips by stopping.
    it->second.playback.volume = playback.volume;
    it->second.playback.pitch = playback.pitch;
    it->second.playback.loop = playback.loop;
    it->second.playback.ignoreTimeScale = playback.ignoreTimeScale;
    it->second.playback.group = playback.group;
    it->second.playback.spatial = playback.spatial;
    it->second.playback.position = playback.position;
    it->second.playback.referenceDistance = playback.referenceDistance;
    it->second.playback.maxDistance = playback.maxDistance;
    it->second.playback.echoes = playback.echoes;
    it->second.playback.occlusion = playback.occlusion;
    apply(it->second);
}

void OpenAlBackend::setGroupGain(AudioGroup group, float gain) {
    AudioBackend::setGroupGain(group, gain);
    bind();
    for (auto& [id, v] : voices_)
        if (v.playback.group == group) apply(v);
}

void OpenAlBackend::release(VoiceId id) {
    auto it = voices_.find(id);
    if (it == voices_.end()) return;
    const ALuint s = it->second.source;
    alSourceStop(s);
    alSourcei(s, AL_BUFFER, 0);
    freeSources_.push_back(s);
    voices_.erase(it);
}

void OpenAlBackend::stop(VoiceId id) {
    clock_.stop(id);
    bind();
    release(id);
}

void OpenAlBackend::stopAll() {
    clock_.stopAll();
    bind();
    while (!voices_.empty()) release(voices_.begin()->first);
}

bool OpenAlBackend::isPlaying(VoiceId id) const { return clock_.isPlaying(id); }

double OpenAlBackend::time(VoiceId id) const { return clock_.time(id); }

void OpenAlBackend::advance() {
    clock_.advance();
    bind();
    if (device_->reverb && Engine::hasCurrent())
        device_->reverb->glide(static_cast<float>(Engine::current().timeState().unscaledDeltaTime));
    std::vector<VoiceId> done;
    for (auto& [id, v] : voices_) {
        if (!clock_.isPlaying(id))
            done.push_back(id);
        else
            apply(v);  // the time scale may have changed
    }
    for (VoiceId id : done) release(id);
}

void OpenAlBackend::pauseAll() {
    appPaused_ = true;
    bind();
    for (auto& [id, v] : voices_) apply(v);
}

void OpenAlBackend::resumeAll() {
    appPaused_ = false;
    bind();
    for (auto& [id, v] : voices_) apply(v);
}

bool OpenAlBackend::audible(VoiceId id) const {
    auto it = voices_.find(id);
    if (it == voices_.end()) return false;
    bind();
    ALint state = 0;
    alGetSourcei(it->second.source, AL_SOURCE_STATE, &state);
    return state == AL_PLAYING;
}

std::vector<float> OpenAlBackend::render(int frames) {
    if (!device_->renderSamples || frames <= 0) return {};
    bind();
    std::vector<float> out(static_cast<size_t>(frames) * static_cast<size_t>(device_->channels));
    device_->renderSamples(device_->device, out.data(), frames);
    return out;
}

}  // namespace engine
