/*
 * Puts the material on the object's full-screen pass while enabled, adding a pass if there is
 * none.
 */
#include "game/fpkit/image_effect.hpp"

#include "engine/core/game_object.hpp"
#include "engine/render/full_screen_pass.hpp"

namespace game {

void ImageEffect::onEnable() {
    auto* pass = gameObject().getComponent<engine::FullScreenPass>();
    if (!pass) pass = &gameObject().addComponent<engine::FullScreenPass>();
    pass->material = mat;
}

void ImageEffect::onDisable() {
    // Cleared only while the pass still holds this material, so one set by other code stays.
    if (auto* pass = gameObject().getComponent<engine::FullScreenPass>(); pass && pass->material == mat)
        pass->material = nullptr;
}

}  // namespace game
