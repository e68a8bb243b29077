#include "engine/audio/audio_system.hpp"

#include <algorithm>

#include "engine/audio/audio_source.hpp"
#include "engine/audio/null_audio_backend.hpp"
#include "engine/audio/reverb_zone.hpp"

namespace engine {

AudioSystem::AudioSystem(Engine& engine, std::unique_ptr<AudioBackend> backend)
    : System(SystemKind::Audio), engine_(&engine) {
    setBackend(std::move(backend));
    engine.addSystem(*this);
}

AudioSystem::~AudioSystem() {
    // Only while that engine is alive and still lists this system: the engine
    // may be gone, or a new one may live at the same address.
    if (Engine::hasCurrent() && &Engine::current() == engine_ && engine_->findSystem<AudioSystem>() == this)
        engine_->removeSystem(*this);
}

AudioSystem& AudioSystem::install(Engine& engine, std::unique_ptr<AudioBackend> backend) {
    if (auto* s = engine.findSystem<AudioSystem>()) {
        if (backend) s->setBackend(std::move(backend));
        return *s;
    }
    return engine.adoptSystem(std::unique_ptr<AudioSystem>(new AudioSystem(engine, std::move(backend))));
}

AudioSystem* AudioSystem::find() {
    return Engine::hasCurrent() ? Engine::current().findSystem<AudioSystem>() : nullptr;
}

void AudioSystem::setBackend(std::unique_ptr<AudioBackend> backend) {
    float gains[kAudioGroupCount] = {1, 1};
    if (backend_) {
        backend_->stopAll();
        for (size_t g = 0; g < kAudioGroupCount; ++g) gains[g] = backend_->groupGain(static_cast<AudioGroup>(g));
    }
    const AudioListenerPose listener = backend_ ? backend_->listener() : AudioListenerPose{};
    const ReverbPreset reverb = backend_ ? backend_->reverb() : ReverbPreset::None;
    backend_ = backend ? std::move(backend) : std::make_unique<NullAudioBackend>();
    backend_->setListener(listener);
    backend_->setReverb(reverb);
    for (size_t g = 0; g < kAudioGroupCount; ++g) backend_->setGroupGain(static_cast<AudioGroup>(g), gains[g]);
}

uint64_t AudioSystem::addPlayObserver(PlayObserver observer) {
    const uint64_t id = nextObserver_++;
    playObservers_.emplace_back(id, std::move(observer));
    return id;
}

void AudioSystem::removePlayObserver(uint64_t id) {
    std::erase_if(playObservers_, [id](const auto& entry) { return entry.first == id; });
}

void AudioSystem::notifyPlayed(const AudioSource& source) {
    // By id, looked up afresh each time: an observer may add or remove
    // observers while it is told. Ids only grow, so each is told once, and
    // one added meanwhile waits for the next sound.
    const uint64_t end = nextObserver_;
    uint64_t next = 0;
    while (true) {
        auto it = std::find_if(playObservers_.begin(), playObservers_.end(),
                               [next](const auto& entry) { return entry.first >= next; });
        if (it == playObservers_.end() || it->first >= end) break;
        next = it->first + 1;
        // Held by value for the call: removing itself must not free what runs.
        auto observer = it->second;
        observer(source);
    }
}

void AudioSystem::addSource(AudioSource& s) { sources_.add(s); }
void AudioSystem::removeSource(AudioSource& s) { sources_.remove(s); }
void AudioSystem::addZone(ReverbZone& z) { zones_.add(z); }
void AudioSystem::removeZone(ReverbZone& z) { zones_.remove(z); }

void AudioSystem::refreshListener() {
    const Transform* ears = locateListener_ ? locateListener_() : nullptr;
    if (!ears) return;
    backend_->setListener(AudioListenerPose{ears->position(), ears->forward(), ears->up()});
}

void AudioSystem::onAfterLateUpdate() {
    refreshListener();
    sources_.forEach([&](AudioSource& s) { s.followObject(*backend_); });
    if (wallTest_) testWalls();
    const Vec3 ears = backend_->listener().position;
    const ReverbZone* best = nullptr;
    zones_.forEach([&](ReverbZone& z) {
        if (!z.contains(ears)) return;
        // A box beats the whole scene, a smaller box a larger one.
        const bool better = !best || (best->wholeScene && !z.wholeScene) ||
                            (best->wholeScene == z.wholeScene && z.volume() < best->volume());
        if (better) best = &z;
    });
    const ReverbPreset preset = best ? best->preset : ReverbPreset::None;
    if (preset != backend_->reverb()) backend_->setReverb(preset);
}

void AudioSystem::setWallTest(WallTest test) {
    wallTest_ = std::move(test);
    if (!wallTest_) sources_.forEach([](AudioSource& s) { s.setOcclusion(0); });
}

void AudioSystem::testWalls() {
    // The next kWallTestsPerFrame of the world's playing sounds, from where
    // the last frame stopped; past the last, round again from the first.
    const Vec3 ears = backend_->listener().position;
    const size_t from = wallCursor_;
    size_t index = 0, tested = 0;
    sources_.forEach([&](AudioSource& s) {
        if (!s.playsInWorld(*backend_)) return;
        if (index++ < from || tested == kWallTestsPerFrame) return;
        s.setOcclusion(wallTest_(ears, s.worldPosition()) ? 1.0f : 0.0f);
        ++tested;
    });
    wallCursor_ = from + tested < index ? from + tested : 0;
}

void AudioSystem::setGroupGain(AudioGroup group, float gain) { backend_->setGroupGain(group, gain); }

}  // namespace engine
