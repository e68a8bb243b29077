// What the render stage works on, kept by the engine: the enabled cameras,
// renderers and lights on active objects in creation order (each component
// lists itself in onEnable and leaves in onDisable), and the loaded scene's
// render settings, which go back to their defaults when the scene unloads.
//
// Cameras, renderers and lights install it on their engine when they first
// enable; the engine owns it and destroys it with itself.
#pragma once

#include <cstdint>
#include <optional>

#include "engine/core/engine.hpp"
#include "engine/core/component_list.hpp"
#include "engine/render/quality.hpp"
#include "engine/render/render_settings.hpp"

namespace engine {

class Camera;
class Light;
class Renderer;

// What the player asked the device to draw, and how often: set by the game
// when its settings change, read by the program that draws each frame, so a
// frame never waits on stored preferences for them.
struct DisplayOptions {
    float resolutionScale = 1.0f;  // the 3D scene's share of the window's pixels
    bool postEffects = true;       // grain and glitch
    int frameCap = 60;             // frames a second at most
    // The picture's level; empty: the device chooses (see AutoQuality). The
    // scale and post effects above hold within it: the lower of the two wins.
    std::optional<Quality> quality;
    // Screen effects and sudden brightness changes held below the rate that
    // can set off photosensitive seizures (see FlashLimiter); at any quality.
    bool safeFlashes = false;
    // The player's brightness calibration, -1 .. 1; 0 the picture as lit (see BrightnessStep).
    float brightness = 0;
};

class RenderRegistry final : public System {
public:
    // The engine's registry, made and registered if it has none.
    static RenderRegistry& install(Engine& engine);
    // The current engine's registry, or null.
    static RenderRegistry* find();

    ~RenderRegistry() override;
    RenderRegistry(const RenderRegistry&) = delete;
    RenderRegistry& operator=(const RenderRegistry&) = delete;

    ComponentList<Camera>& cameras() { return cameras_; }
    ComponentList<Renderer>& renderers() { return renderers_; }
    ComponentList<Light>& lights() { return lights_; }

    // The settings of the loaded scene; a scene asking for the first time gets the defaults.
    RenderSettings& settings(const Scene& scene);

    DisplayOptions& display() { return display_; }

    void onSceneUnload() override;

private:
    explicit RenderRegistry(Engine& engine);

    Engine* engine_;
    ComponentList<Camera> cameras_;
    ComponentList<Renderer> renderers_;
    ComponentList<Light> lights_;
    RenderSettings settings_;
    const Scene* settingsScene_ = nullptr;
    DisplayOptions display_;
};

}  // namespace engine
