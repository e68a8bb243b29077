/*
 * Keeps a renderer's place in its engine's registry in step with its enabled state, and hands out
 * materials private to one renderer by replacing a shared slot with a copy on first request.
 */
#include "engine/render/renderer.hpp"

#include <algorithm>
#include <string>

#include "engine/core/debug.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/scene.hpp"
#include "engine/render/render_registry.hpp"

namespace engine {


Renderer::~Renderer() {
    // The engine disables a component before freeing it; this only guards
    // against a renderer freed some other way.
    if (RenderRegistry* r = RenderRegistry::find()) r->renderers().remove(*this);
}

void Renderer::onEnable() { RenderRegistry::install(gameObject().scene().engine()).renderers().add(*this); }

void Renderer::onDisable() {
    // Looks the registry up without installing it, so disabling never creates one only to leave
    // it.
    if (auto* r = gameObject().scene().engine().findSystem<RenderRegistry>()) r->renderers().remove(*this);
}

Material* Renderer::material(size_t slot) {
    if (slot >= materials.size() || !materials[slot]) {
        Debug::log("renderer " + gameObject().path() + " has no material in slot " + std::to_string(slot));
        return nullptr;
    }
    std::shared_ptr<Material>& m = materials[slot];
    // The test is by address across all slots, so a copy placed in a second slot is not copied
    // again.
    if (std::find(ownCopies_.begin(), ownCopies_.end(), m.get()) == ownCopies_.end()) {
        m = std::make_shared<Material>(*m);
        ownCopies_.push_back(m.get());
    }
    return m.get();
}

Aabb Renderer::bounds() const { return localBounds().transformed(transform().localToWorldMatrix()); }

}  // namespace engine
