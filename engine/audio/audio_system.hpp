// The engine system behind every AudioSource: it holds the backend (a
// NullAudioBackend unless told otherwise) and lets it catch up at the start of
// each frame, after the frame's time has moved; once every pose of the frame is
// final it moves the listener to the ears (the active camera, as the host
// tells it), the world's sounds to their objects and picks the reverb of the
// zone the listener stands in; and it keeps the engine's synthesized clips.
//
// Setting up: the app calls AudioSystem::install(engine) once after making the
// engine, before loading a scene whose sources play when enabled (tests do
// the same); the engine owns it and destroys it with itself.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "engine/audio/audio_backend.hpp"
#include "engine/audio/synth_clip_cache.hpp"
#include "engine/core/component_list.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/transform.hpp"

namespace engine {

class AudioSource;
class ReverbZone;

class AudioSystem final : public System {
public:
    // The engine's system, made and registered if it has none; a backend given
    // here replaces the system's current one.
    static AudioSystem& install(Engine& engine, std::unique_ptr<AudioBackend> backend = nullptr);
    // The current engine's system, or null.
    static AudioSystem* find();

    ~AudioSystem() override;
    AudioSystem(const AudioSystem&) = delete;
    AudioSystem& operator=(const AudioSystem&) = delete;

    AudioBackend& backend() { return *backend_; }
    // Null means a NullAudioBackend. What the old backend was playing is gone.
    void setBackend(std::unique_ptr<AudioBackend> backend);

    // The mixer's gain for a group (music, effects): 0..1, clamped; 0 mutes.
    // Kept by the system, so a new backend gets the same gains.
    void setGroupGain(AudioGroup group, float gain);
    float groupGain(AudioGroup group) const { return backend_->groupGain(group); }

    // The synthesized clips of this engine (SoundSynth::byName reads them);
    // the host tells it where the build baked the slow ones.
    SynthClipCache& synthClips() { return synthClips_; }

    // Told each time a source starts a sound (after the backend took it), so
    // the game can follow what is heard (captions) without the engine knowing
    // what any sound means. The id removes the observer again.
    using PlayObserver = std::function<void(const AudioSource&)>;
    uint64_t addPlayObserver(PlayObserver observer);
    void removePlayObserver(uint64_t id);
    void notifyPlayed(const AudioSource& source);

    // Whose ears the mix is heard with: the host points it at the active
    // camera (audio knows no cameras). Null, or a locator that finds nothing,
    // leaves the listener where it was.
    using ListenerLocator = std::function<const Transform*()>;
    void setListenerLocator(ListenerLocator locator) { locateListener_ = std::move(locator); }
    // Moves the backend's listener to where the locator says, now.
    void refreshListener();

    // Whether a wall stands between the listener and a sound: the host
    // answers with a ray through the level. Tested a few sounds a frame in
    // turn (kWallTestsPerFrame), so a horde costs no more than a handful of rays;
    // a sound behind a wall plays muffled until a test finds it clear. Null
    // (the default) tests nothing: every sound is heard clear.
    using WallTest = std::function<bool(const Vec3& listener, const Vec3& sound)>;
    void setWallTest(WallTest test);
    static constexpr size_t kWallTestsPerFrame = 6;

    // The reverb the listener hears now (the zones' choice as of the last frame).
    ReverbPreset reverb() const { return backend_->reverb(); }

    // Enabled sources and zones, kept by their own onEnable/onDisable.
    void addSource(AudioSource& s);
    void removeSource(AudioSource& s);
    void addZone(ReverbZone& z);
    void removeZone(ReverbZone& z);

    // A scene's sounds end with it through its sources, which stop when disabled.
    void onInputStage() override { backend_->advance(); }
    void onAfterLateUpdate() override;

private:
    AudioSystem(Engine& engine, std::unique_ptr<AudioBackend> backend);

    Engine* engine_;
    std::unique_ptr<AudioBackend> backend_;
    SynthClipCache synthClips_;
    ListenerLocator locateListener_;
    ComponentList<AudioSource> sources_;
    ComponentList<ReverbZone> zones_;
    void testWalls();

    std::vector<std::pair<uint64_t, PlayObserver>> playObservers_;
    WallTest wallTest_;
    size_t wallCursor_ = 0;  // the first of the world's playing sounds the next frame tests
    uint64_t nextObserver_ = 1;
};

}  // namespace engine
