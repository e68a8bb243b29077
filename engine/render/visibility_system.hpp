// Decides, once a frame at the render stage, which renderers the cameras see,
// and tells their objects when that changes. The same in the window and
// headless: it needs no GPU, only the cameras' frustums.
//
// A renderer is seen when it is enabled, its object is active (and not being
// destroyed), it has geometry, and its world bounds touch the frustum of at
// least one enabled camera on an active object. Each renderer reports on its
// own: when the first camera starts seeing it, every enabled component of its
// object gets onBecameVisible(); when no camera sees it any more, they get
// onBecameInvisible(). A visible renderer that is disabled, deactivated or
// destroyed counts as no longer seen at the next render stage: its object's
// enabled components get onBecameInvisible() if the object is still active
// (for a destroyed renderer, the frame after the destroy, once it is gone),
// and it reports onBecameVisible() again when it is next seen. Reports go only
// to enabled components of active objects; a component that changes things in
// a report (disables a renderer, moves a camera) is seen at the next stage.
// Each renderer seen is asked to prepareToDraw() (a skinned mesh works out
// its pose), so what is off screen costs none of that.
// A scene unload drops every state without reports. Cameras and renderers come
// from the engine's RenderRegistry, so a frame never searches the scene.
//
// Setting up: the app calls VisibilitySystem::install(engine) once after
// making the engine (tests do the same); the engine owns it and destroys it
// with itself.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/engine.hpp"
#include "engine/core/handle.hpp"
#include "engine/render/frustum.hpp"

namespace engine {

class Renderer;
class RenderRegistry;

class VisibilitySystem final : public System {
public:
    // The engine's system, made and registered if it has none.
    static VisibilitySystem& install(Engine& engine);
    // The current engine's system, or null.
    static VisibilitySystem* find();

    ~VisibilitySystem() override;
    VisibilitySystem(const VisibilitySystem&) = delete;
    VisibilitySystem& operator=(const VisibilitySystem&) = delete;

    void onAfterLateUpdate() override;
    void onSceneUnload() override;

    // The renderers seen at the last render stage, in scene order.
    std::vector<Renderer*> visibleRenderers() const;

private:
    explicit VisibilitySystem(Engine& engine);

    struct Seen {
        Handle<Renderer> renderer;
        Handle<GameObject> object;  // outlives a destroyed renderer, to hear of it
    };

    Engine* engine_;
    RenderRegistry* registry_;  // the same engine's, which outlives every frame
    std::vector<Seen> seen_;
    // Kept between frames so a steady frame allocates nothing.
    std::vector<Frustum> frustums_;
    std::vector<Renderer*> now_;
    std::vector<Handle<GameObject>> lost_, found_;
    std::vector<Handle<Component>> receivers_;
    uint64_t stamp_ = 0;
};

}  // namespace engine
