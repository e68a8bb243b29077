#include "engine/audio/audio_system.hpp"

#include "engine/audio/null_audio_backend.hpp"

namespace engine {

namespace {
std::unique_ptr<AudioSystem>& ownedSystem() {
    static std::unique_ptr<AudioSystem> s;
    return s;
}
}  // namespace

AudioSystem::AudioSystem(Engine& engine, std::unique_ptr<AudioBackend> backend) : engine_(&engine) {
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
    // One engine lives at a time, so a system kept from before belongs to an
    // engine that is gone.
    auto& slot = ownedSystem();
    slot.reset();
    slot.reset(new AudioSystem(engine, std::move(backend)));
    return *slot;
}

AudioSystem* AudioSystem::find() {
    return Engine::hasCurrent() ? Engine::current().findSystem<AudioSystem>() : nullptr;
}

void AudioSystem::setBackend(std::unique_ptr<AudioBackend> backend) {
    if (backend_) backend_->stopAll();
    backend_ = backend ? std::move(backend) : std::make_unique<NullAudioBackend>();
}

}  // namespace engine
