#include "engine/render/light.hpp"

#include "engine/core/game_object.hpp"
#include "engine/core/scene.hpp"
#include "engine/render/render_registry.hpp"

namespace engine {


Light::~Light() {
    // The engine disables a component before freeing it; this only guards
    // against a light freed some other way.
    if (RenderRegistry* r = RenderRegistry::find()) r->lights().remove(*this);
}

void Light::onEnable() { RenderRegistry::install(gameObject().scene().engine()).lights().add(*this); }

void Light::onDisable() {
    if (auto* r = gameObject().scene().engine().findSystem<RenderRegistry>()) r->lights().remove(*this);
}

}  // namespace engine
